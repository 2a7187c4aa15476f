# Page designs: the geometry of the fixed designs, the page design command and
# the design picker of the dialog library. Included from tests/CMakeLists.txt.
fv_add_test(PageDesignsTest SOURCES app/PageDesignsTest.cpp LIBS fv_app)
fv_add_test(PageDesignCommandTest SOURCES app/PageDesignCommandTest.cpp LIBS fv_app)

# The picker's classes are internal to System/libfv.so (hidden symbols), so the
# test builds the library's sources in; the export is exercised the same way.
fv_add_test(GetDesignPageTest
    SOURCES dialogs/GetDesignPageTest.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/DialogFrame.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/GetDesignPageSRC.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/GetDesignCategorySRC.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/ExportsDesign.cpp
    LIBS fv_occurrences fv_pagegeometry fv_platform fv_storage fv_languages Qt6::Widgets)
target_include_directories(GetDesignPageTest PRIVATE ${PROJECT_SOURCE_DIR}/dialogs)
fv_add_test(GetDesignCategoryTest
    SOURCES dialogs/GetDesignCategoryTest.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/DialogFrame.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/GetDesignPageSRC.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/GetDesignCategorySRC.cpp
            ${PROJECT_SOURCE_DIR}/dialogs/ExportsDesign.cpp
    LIBS fv_occurrences fv_pagegeometry fv_platform fv_storage fv_languages Qt6::Widgets)
target_include_directories(GetDesignCategoryTest PRIVATE ${PROJECT_SOURCE_DIR}/dialogs)

# Category designs: recognition, rebuilding a category and the menu's command.
fv_add_test(CategoryDesignsTest SOURCES app/CategoryDesignsTest.cpp LIBS fv_app)

# Freeform mode: the geometry alone, without a display.
fv_add_test(FreeformGeometryTest SOURCES app/FreeformGeometryTest.cpp LIBS fv_pagegeometry)
fv_add_test(FreeformModeTest SOURCES app/FreeformModeTest.cpp LIBS fv_app)
