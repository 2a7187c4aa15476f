# The window shell: zoom metrics, relative coordinates and the shell's rules
# without a display. Included from tests/CMakeLists.txt.
fv_add_test(ZoomHelperTest SOURCES shell/ZoomHelperTest.cpp LIBS fv_shellgeometry)
fv_add_test(ShellRulesTest SOURCES shell/ShellRulesTest.cpp LIBS fv_shellgeometry)
