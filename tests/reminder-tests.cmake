# Appointments: the record and ReminderData.xml, occurrences and the agenda of
# fvtool, and the main program's list. Included from tests/CMakeLists.txt.
fv_add_test(LoadSaveReminderTest SOURCES storage/LoadSaveReminderTest.cpp LIBS fv_storage)
fv_add_test(ReminderMergeTest SOURCES app/ReminderMergeTest.cpp LIBS fv_occurrences)
fv_add_test(OccurrencesTest SOURCES app/OccurrencesTest.cpp ${PROJECT_SOURCE_DIR}/tools/Agenda.cpp LIBS fv_occurrences)
target_include_directories(OccurrencesTest PRIVATE ${PROJECT_SOURCE_DIR}/tools)
fv_add_test(RemindersTest SOURCES app/RemindersTest.cpp LIBS fv_app)
fv_add_test(ReminderTimerTest SOURCES app/ReminderTimerTest.cpp ${PROJECT_SOURCE_DIR}/tools/Agenda.cpp LIBS fv_app)
target_include_directories(ReminderTimerTest PRIVATE ${PROJECT_SOURCE_DIR}/tools)
