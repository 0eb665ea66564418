# The fuzz targets: fuzz/<name>_fuzz.cpp, seeds in fuzz/corpus/<name>/.
set(DIALER_FUZZ_TARGETS text_split status_report report_stream number_file batch_dialer)
# Fuzz targets over the journal's store as well (SQLite).
set(DIALER_FUZZ_STORE_TARGETS journal_reader)
