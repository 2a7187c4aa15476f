if(NOT EXISTS "${DIST}/User.xml")
    file(GLOB tutorial_files "${SRC}/*.nbw")
    file(COPY ${tutorial_files} DESTINATION "${DIST}/Tutorial")
endif()
