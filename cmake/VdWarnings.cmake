# The warnings our own sources are held to; each target links vd_warnings.
# (No -Wnon-virtual-dtor: COM interfaces have no virtual destructors.)
option(VD_WARNINGS_AS_ERRORS "Stop the build at the first warning" OFF)
add_library(vd_warnings INTERFACE)
target_compile_options(vd_warnings INTERFACE -Wall -Wextra -Wshadow -Woverloaded-virtual -Wformat=2 -Wundef
                                             $<$<BOOL:${VD_WARNINGS_AS_ERRORS}>:-Werror>)
