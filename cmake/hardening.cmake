# What Debian builds its packages with, for every build of the program: stack
# protection, checked libc calls where the compiler optimises, full RELRO with
# immediate binding, and control-flow protection (Intel CET). The sanitizer
# build leaves fortification out, which needs optimisation and clashes with ASan.
add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
# Every object compiled here carries the CET property, but ld keeps the note only
# when all its inputs do, and Debian 12's C start files (Scrt1.o, crti.o, crtn.o
# of libc6-dev) do not: -z cet-report=warning names them. The note is not forced
# with -z ibt: their _init and _fini have no endbr64, so the claim would be false.

# Builds in different folders give the same bytes: no build path in the binary
# (debug information, __FILE__), so that the .deb can be made again bit for bit.
# Paths become relative to the folder they were in (the build folder is the
# compiler's working directory, named in the debug information).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
