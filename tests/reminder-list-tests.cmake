# The reminder list and preview strip with their settings files. Included from
# tests/CMakeLists.txt.
fv_add_test(ReminderSettingsFilesTest SOURCES storage/ReminderSettingsFilesTest.cpp LIBS fv_storage)
fv_add_test(ReminderListTest SOURCES app/ReminderListTest.cpp LIBS fv_reminderlist)
fv_add_test(ReminderPanelTest SOURCES app/ReminderPanelTest.cpp LIBS fv_app)
fv_add_test(CalendarNavigationTest SOURCES app/CalendarNavigationTest.cpp LIBS fv_reminderlist)
fv_add_test(CalendarGeometryTest SOURCES app/CalendarGeometryTest.cpp LIBS fv_reminderlist)
fv_add_test(CalendarPanelTest SOURCES app/CalendarPanelTest.cpp LIBS fv_app)
