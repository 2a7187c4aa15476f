# The never-lose-a-note harness: a saver that is killed at random instants,
# the crash test that kills it, and the power-cut order check under strace.
add_library(fv_crash_writers STATIC crash/CrashWriters.cpp crash/SyscallOrder.cpp)
target_link_libraries(fv_crash_writers PUBLIC fv_storage Qt6::Core)
target_include_directories(fv_crash_writers PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/crash)

add_executable(fv_crash_saver crash/CrashSaver.cpp)
target_link_libraries(fv_crash_saver PRIVATE fv_crash_writers)

fv_add_test(CrashTest SOURCES crash/CrashTest.cpp LIBS fv_crash_writers)
add_dependencies(CrashTest fv fvtool fv_dialogs fv_crash_saver)
target_compile_definitions(CrashTest PRIVATE FV_CRASH_SAVER="$<TARGET_FILE:fv_crash_saver>")

fv_add_test(PowerCutOrderTest SOURCES crash/PowerCutOrderTest.cpp LIBS fv_crash_writers)
add_dependencies(PowerCutOrderTest fv fv_dialogs fv_crash_saver)
target_compile_definitions(PowerCutOrderTest PRIVATE FV_CRASH_SAVER="$<TARGET_FILE:fv_crash_saver>")

fv_add_test(DiskFullTest SOURCES crash/DiskFullTest.cpp LIBS fv_crash_writers fv_app)
add_dependencies(DiskFullTest fv_crash_saver)
target_compile_definitions(DiskFullTest PRIVATE FV_CRASH_SAVER="$<TARGET_FILE:fv_crash_saver>")

fv_add_test(TwoInstanceEditsTest SOURCES crash/TwoInstanceEditsTest.cpp LIBS fv_app)
set_tests_properties(TwoInstanceEditsTest PROPERTIES TIMEOUT 600)
