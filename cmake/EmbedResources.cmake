# Turns resource files into a C++ source of byte arrays for orv::ui::EmbeddedResources, so that a
# library carries its dialog templates and images in itself. Run as a build step:
#   cmake -DOUT=file.cpp -DNAMESPACE=ns -DDIALOGS="a.dlg|b.dlg" -DIMAGES="c.png" -P EmbedResources.cmake
# Each file is named after its resource id (102.dlg, 18029.png). The generated file defines
# ns::Dialogs() and ns::Images(), declared by the including library's header.

function(orv_embed_list out_var prefix files)
  set(arrays "")
  set(table "")
  foreach(file IN LISTS files)
    get_filename_component(id ${file} NAME_WE)
    if(NOT id MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${file}: a resource file is named after its numeric id")
    endif()
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" hex_length)
    if(hex_length EQUAL 0)
      message(FATAL_ERROR "${file}: empty resource file")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Lines of 16 bytes keep the generated file readable.
    string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_16)
    string(REGEX REPLACE "(${line_of_16})" "\\1\n    " bytes "${bytes}")
    get_filename_component(name ${file} NAME)
    string(APPEND arrays "// ${name}\nconst unsigned char k${prefix}${id}[] = {\n    ${bytes}};\n")
    string(APPEND table "    {${id}, k${prefix}${id}, sizeof k${prefix}${id}},\n")
  endforeach()
  if(table STREQUAL "")
    string(APPEND table "    {0, nullptr, 0},\n")
    set(${out_var}_empty TRUE PARENT_SCOPE)
  endif()
  set(${out_var}_arrays "${arrays}" PARENT_SCOPE)
  set(${out_var}_table "${table}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" DIALOGS "${DIALOGS}")
string(REPLACE "|" ";" IMAGES "${IMAGES}")
orv_embed_list(dlg Dialog "${DIALOGS}")
orv_embed_list(img Image "${IMAGES}")
set(dlg_count "std::size(kDialogs)")
set(img_count "std::size(kImages)")
if(dlg_empty)
  set(dlg_count 0)
endif()
if(img_empty)
  set(img_count 0)
endif()

set(text "// Generated at build time from the resource files; do not edit.
#include <iterator>
#include <span>

#include \"framework/resources.h\"

namespace {

${dlg_arrays}${img_arrays}
const orv::ui::ResourceBlob kDialogs[] = {
${dlg_table}};
const orv::ui::ResourceBlob kImages[] = {
${img_table}};

}  // namespace

namespace ${NAMESPACE} {

std::span<const orv::ui::ResourceBlob> Dialogs() {
  return {kDialogs, ${dlg_count}};
}

std::span<const orv::ui::ResourceBlob> Images() {
  return {kImages, ${img_count}};
}

}  // namespace ${NAMESPACE}
")
# Rewritten only when it changes, so that an unchanged resource set relinks nothing.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
