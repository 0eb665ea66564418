# The fuzz targets: fuzz/<name>_fuzz.cpp, seeds in fuzz/corpus/<name>/.
set(DIALER_FUZZ_TARGETS text_split status_report report_stream number_file batch_dialer
  telephony_registry adb_host)
