# Resource scripts become .res files (machine-independent) instead of x86-64 COFF objects.
set(CMAKE_RC_COMPILE_OBJECT "<CMAKE_RC_COMPILER> -O res <DEFINES> <INCLUDES> <FLAGS> <SOURCE> <OBJECT>")
set(CMAKE_RC_OUTPUT_EXTENSION .res)
