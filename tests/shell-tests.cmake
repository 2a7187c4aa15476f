# The window shell: zoom metrics, relative coordinates and the shell's rules
# without a display. Included from tests/CMakeLists.txt.
fv_add_test(ZoomHelperTest SOURCES shell/ZoomHelperTest.cpp LIBS fv_shellgeometry)
fv_add_test(ShellRulesTest SOURCES shell/ShellRulesTest.cpp LIBS fv_shellgeometry)
fv_add_test(WindowShellTest SOURCES shell/WindowShellTest.cpp LIBS fv_app)
fv_add_test(PageFontsTest SOURCES shell/PageFontsTest.cpp LIBS fv_app)
fv_add_test(GlobalHotkeyTest SOURCES shell/GlobalHotkeyTest.cpp LIBS fv_app)
find_library(FV_XCB_LIBRARY xcb REQUIRED)
target_link_libraries(GlobalHotkeyTest PRIVATE ${FV_XCB_LIBRARY})
