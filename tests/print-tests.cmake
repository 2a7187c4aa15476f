# The print preview of the library and the page printing of the program.
fv_add_test(PrintPreviewTest SOURCES dialogs/PrintPreviewTest.cpp ${FV_DIALOG_SOURCES}
    LIBS fv_occurrences fv_pagegeometry fv_platform fv_storage fv_languages fv_controls Qt6::Widgets)
target_include_directories(PrintPreviewTest PRIVATE ${PROJECT_SOURCE_DIR}/dialogs)
fv_add_test(PrintCommandsTest SOURCES app/PrintCommandsTest.cpp LIBS fv_app)
