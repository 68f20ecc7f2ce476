# Strict warnings for Dexorin's own targets. Third-party headers come in as SYSTEM includes,
# so they never trip these.
function(dexorin_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Werror
        -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
        -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
        -Wimplicit-fallthrough)
    # GCC 12 reports overlaps inside libstdc++'s own std::string code at -O3 that cannot happen
    # (GCC bug 105329); later compilers are fixed, so the check stays on for them.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

# Relaxed set for tests and benchmarks: still warnings as errors, but the conversion warnings
# would make table-driven tests noisy without catching anything.
function(dexorin_test_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-sign-compare)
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
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src/core" "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src/core" "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LINKS})
    endif()
endfunction()
