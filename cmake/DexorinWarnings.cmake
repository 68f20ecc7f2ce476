# Strict warnings for Dexorin's own targets. Third-party headers come in as SYSTEM includes,
# so they never trip these.
#
# Warnings become errors only when DEXORIN_WARNINGS_AS_ERRORS is on, as in the presets and in CI:
# a packager building with another compiler or other flags gets warnings, not a failed build.
option(DEXORIN_WARNINGS_AS_ERRORS "Treat compiler warnings in Dexorin's own code as errors" OFF)

function(dexorin_werror target)
    if(DEXORIN_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(dexorin_target_warnings target)
    dexorin_werror(${target})
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic
        -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
        -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
        -Wimplicit-fallthrough)
    # Unused code: the -Wunused family, macros defined and never used, and unused constants of
    # internal linkage in headers too (=2). Clang adds member functions, private fields and templates.
    target_compile_options(${target} PRIVATE -Wunused -Wunused-macros)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wunused-const-variable=2)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE -Wunused-const-variable -Wunused-member-function
                                                 -Wunused-private-field -Wunused-template)
    endif()
    # GCC 12 reports overlaps inside libstdc++'s own std::string code at -O3 that cannot happen
    # (GCC bug 105329); later compilers are fixed, so the check stays on for them.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

# Relaxed set for tests and benchmarks: the conversion warnings would make table-driven tests
# noisy without catching anything.
function(dexorin_test_warnings target)
    dexorin_werror(${target})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-sign-compare)
    # GCC 12 at -O2/-O3 inlines libstdc++'s vector, string and variant code into the table-driven
    # tests and then reports copies and reads that cannot happen (GCC bugs 105329, 105651, 107852,
    # 105593): these flow-based checks are off for test code there; our own targets keep them.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds
                                                 -Wno-maybe-uninitialized)
    endif()
endfunction()

# Declares one library of the core or platform layer from the .cpp files of a folder (the folder's
# own files only; subfolders declare their own). A folder without sources yet gives a header-only
# INTERFACE library, so every target name exists from the start.
#   dexorin_library(<name> [DIR <dir>] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
function(dexorin_library name)
    cmake_parse_arguments(ARG "" "DIR" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.c")
    if(sources)
        add_library(${name} STATIC ${sources})
        dexorin_target_warnings(${name})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LINKS})
    endif()
endfunction()
