zelta_add_test(tst_settings SOURCES tst_settings.cpp LIBS zelta_settings)
if(ZELTA_INSTALLED_BUILD)
    # The location test checks the variant this build makes.
    target_compile_definitions(tst_settings PRIVATE ZELTA_SETTINGS_IN_CONFIG_DIR)
endif()
