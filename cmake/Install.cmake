# The installed layout (GNUInstallDirs): the programs in bin/, the module and the libraries it shares
# with the host in lib/ (lib/<multiarch> under /usr on Debian), the shipped defaults in
# share/kelda-qc/. An installed program finds the rest of the installation relative to its own folder,
# never through a path of the build tree nor an absolute prefix, so that the prefix can be chosen at
# install time (cmake --install build --prefix DIR) and moved afterwards.
# (GNUInstallDirs and QC_INSTALL_SHAREDIR come from the root, before the tests that check the layout.)

# A folder of the installation as the programs' folder reaches it ("../lib").
function(qc_path_from_bindir out dir)
  file(RELATIVE_PATH path ${CMAKE_INSTALL_FULL_BINDIR} ${dir})
  if(path STREQUAL "")
    set(path ".")
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()
qc_path_from_bindir(QC_LIBDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_LIBDIR})
qc_path_from_bindir(QC_SHAREDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_DATADIR}/kelda-qc)

# In the build tree everything sits in bin/ and is found there first; these are where the host looks
# for the module, and the settings reader for the defaults, when nothing lies beside the program.
target_compile_definitions(qc-host PRIVATE QC_MODULE_DIR_FROM_BINDIR="${QC_LIBDIR_FROM_BINDIR}")
target_compile_definitions(qc_platform_db PRIVATE QC_DEFAULTS_DIR_FROM_BINDIR="${QC_SHAREDIR_FROM_BINDIR}")

# Run paths of the installed files: the programs reach the libraries from bin/, the libraries one
# another in their own folder, and nothing else of ours (Qt, SQLite and libpq are the system's).
set(QC_INSTALLED_PROGRAMS qc-host)
if(TARGET qc-plant)
  list(APPEND QC_INSTALLED_PROGRAMS qc-plant)
endif()
set_target_properties(${QC_INSTALLED_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${QC_LIBDIR_FROM_BINDIR}")
set_target_properties(qc_plantdb PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${QC_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The module with its version links: the host loads it by its plain name, libControleQualidade.so.
install(TARGETS qc_modulo qc_plantdb qc_platform_db LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/config/qc-settings.ini DESTINATION ${QC_INSTALL_SHAREDIR})
