# Faults of the environment, end to end under Xvfb: the X server killed, the tray host
# restarted or missing, no window manager, unusual DPIs, a screen smaller than the window,
# missing fonts and hostile client messages. Included by this folder's CMakeLists.txt, after
# vistrel_e2e_test is defined.
if(TARGET vistrel)
  set(FAULTS_VISTREL $<TARGET_FILE:vistrel>)
  vistrel_e2e_test(faults_x_server_killed ${E2E_DIR}/faults_x_server_killed.sh ${FAULTS_VISTREL})
  vistrel_e2e_test(faults_tray_restart ${E2E_DIR}/faults_tray_restart.sh ${FAULTS_VISTREL})
  vistrel_e2e_test(faults_no_tray_host ${E2E_DIR}/faults_no_tray_host.sh ${FAULTS_VISTREL})
  vistrel_e2e_test(faults_no_window_manager ${E2E_DIR}/faults_no_window_manager.sh ${FAULTS_VISTREL})
  foreach(dpi 72 240)
    vistrel_e2e_test(faults_dpi_${dpi} ${E2E_DIR}/faults_unusual_dpi.sh ${FAULTS_VISTREL} ${dpi})
  endforeach()
  vistrel_e2e_test(faults_dpi_xft_144 ${E2E_DIR}/faults_unusual_dpi.sh ${FAULTS_VISTREL} 144 xft)
  vistrel_e2e_test(faults_dpi_xsettings_120 ${E2E_DIR}/faults_unusual_dpi.sh ${FAULTS_VISTREL} 120 xsettings)
  vistrel_e2e_test(faults_small_screen ${E2E_DIR}/faults_small_screen.sh ${FAULTS_VISTREL})
  vistrel_e2e_test(faults_missing_font ${E2E_DIR}/faults_missing_font.sh ${FAULTS_VISTREL})
  if(E2E_XCB_FOUND)
    add_executable(faults_client_message_sender ${E2E_DIR}/faults_client_message_sender.cpp)
    target_link_libraries(faults_client_message_sender PRIVATE PkgConfig::E2E_XCB)
    vistrel_e2e_test(faults_client_messages ${E2E_DIR}/faults_client_messages.sh ${FAULTS_VISTREL}
                     $<TARGET_FILE:faults_client_message_sender>)
  endif()
endif()
