# The text rules, the encodings and the public API, the same on every platform.
zelta_add_test(tst_settings SOURCES tst_settings.cpp LIBS zelta_settings_test)
if(ZELTA_INSTALLED_BUILD)
    # The location test checks the variant this build makes.
    target_compile_definitions(tst_settings PRIVATE ZELTA_SETTINGS_IN_CONFIG_DIR)
endif()

# The disk's own cases, one test file a platform; the build picks the file.
if(WIN32)
    set(settings_disk_test tst_settings_win)
else()
    set(settings_disk_test tst_settings_unix)
endif()
zelta_add_test(${settings_disk_test} SOURCES ${settings_disk_test}.cpp LIBS zelta_settings_test)
