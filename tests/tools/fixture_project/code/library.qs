lib_ready = true
