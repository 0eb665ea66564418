# The fuzz targets: fuzz/<name>_fuzz.cpp, seeds in fuzz/corpus/<name>/.
set(DIALER_FUZZ_TARGETS text_split status_report report_stream number_file batch_dialer
  csv_reader table_columns)
# Those over the store's code and its libraries.
set(DIALER_FUZZ_STORE_TARGETS xlsx_list_reader)
