# The updater's build settings, read by the application library's CMakeLists.
set(VANTRELL_APPCAST_URL "https://www.dravelle.com/Vantrell.appcast" CACHE STRING
    "Address of the update feed the program checks (https)")
target_compile_definitions(vantrell_app PRIVATE VANTRELL_APPCAST_URL="${VANTRELL_APPCAST_URL}")
# The helper that replaces a folder install sits in the install's Resources folder.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/updater/SparkPlugHelper.sh DESTINATION lib/vantrell/Resources)
