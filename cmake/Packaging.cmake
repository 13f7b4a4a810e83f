# The Debian package: `make package` (cpack) writes build/pagelens_VERSION_ARCH.deb with the
# files of the install rules under /usr. Its runtime dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pagelens)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Veltra")
set(CPACK_PACKAGE_CONTACT "Pagelens support <support@pagelens.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://pagelens.example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and recovery tool for Microsoft Access database files")
set(CPACK_PACKAGE_DESCRIPTION
    "Pagelens shows the tables, indexes, records, saved queries and relationships
of Microsoft Access database files (.mdb, .accdb). It reads the Jet 3 and Jet 4
page formats with its own reader, also when the file's catalog or page
bookkeeping is damaged, and never changes the file. The package holds the
desktop viewer pagelens and the command-line front end pagelens-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
