# The source files of each library, by path from the top, in one place: the main build and the
# fuzz build (fuzz/CMakeLists.txt) both take them from here, so that a new file joins a
# program only where it is listed.

# The DOS-era rule book that both programs link (a leaf).
set(quilmar_dos_rules_sources
  src/dos_rules/case_lookup.cpp
  src/dos_rules/extended.cpp
  src/dos_rules/message_store.cpp
  src/dos_rules/run_failure.cpp
  src/dos_rules/short_alias.cpp)

# Everything of the converter but src/main.cpp.
set(quilmar_core_sources
  src/command_line/command_line.cpp
  src/command_line/quilmar_usage.cpp
  src/conversion/conversion_run.cpp
  src/conversion/coordinate_mapper.cpp
  src/conversion/entity_reader.cpp
  src/conversion/pascal_literal.cpp
  src/conversion/program_frame.cpp
  src/conversion/program_name.cpp
  src/platform/cp437_glyphs.cpp
  src/platform/descriptor_io.cpp
  src/platform/errno_fault.cpp
  src/platform/key_decoder.cpp
  src/platform/posix_file_system.cpp
  src/platform/posix_standard_streams.cpp
  src/platform/posix_terminal.cpp
  src/platform/signal_guard.cpp
  src/platform/terminal_output.cpp
  src/platform/terminal_signals.cpp
  src/run_converter.cpp
  src/services/console_output.cpp
  src/services/device_name.cpp
  src/services/file_failure.cpp
  src/services/file_listing.cpp
  src/services/file_name.cpp
  src/services/item_rule.cpp
  src/services/key_source.cpp
  src/services/line_editor.cpp
  src/services/line_painter.cpp
  src/services/name_lookup.cpp
  src/services/number_text.cpp
  src/services/power_of_ten_table.cpp
  src/services/run_error.cpp
  src/services/screen.cpp
  src/services/screen_console.cpp
  src/services/screen_mirror.cpp
  src/services/stream_output.cpp
  src/services/text_file.cpp)

# Everything of quilmar-prep but src/prep/main.cpp.
set(quilmar_prep_sources
  src/prep/arrowhead.cpp
  src/prep/bit_stream.cpp
  src/prep/body_writer.cpp
  src/prep/code_page_tables.cpp
  src/prep/command_line.cpp
  src/prep/converter_screen.cpp
  src/prep/dimension_lines.cpp
  src/prep/dimension_style.cpp
  src/prep/dos_writer.cpp
  src/prep/drawing.cpp
  src/prep/dxf_reader.cpp
  src/prep/ending_signals.cpp
  src/prep/entity_paths.cpp
  src/prep/explode.cpp
  src/prep/extents.cpp
  src/prep/fills.cpp
  src/prep/folder_listing.cpp
  src/prep/geometry.cpp
  src/prep/hatch_pattern.cpp
  src/prep/helix.cpp
  src/prep/infinite_lines.cpp
  src/prep/input_file.cpp
  src/prep/leader_lines.cpp
  src/prep/linetypes.cpp
  src/prep/mesh_edges.cpp
  src/prep/mtext_format.cpp
  src/prep/multileader.cpp
  src/prep/number_format.cpp
  src/prep/nurbs.cpp
  src/prep/ordered_jobs.cpp
  src/prep/output_file.cpp
  src/prep/output_name.cpp
  src/prep/polyline_widths.cpp
  src/prep/preparation.cpp
  src/prep/proxy_graphics.cpp
  src/prep/screen_simplify.cpp
  src/prep/short_decimal.cpp
  src/prep/screen_statements.cpp
  src/prep/shown_text.cpp
  src/prep/small_circles.cpp
  src/prep/statement_budget.cpp
  src/prep/stroke_font.cpp
  src/prep/stroke_font_data.cpp
  src/prep/text_codes.cpp
  src/prep/text_heights.cpp
  src/prep/text_layout.cpp
  src/prep/text_runs.cpp
  src/prep/text_strokes.cpp
  src/prep/tolerance_frame.cpp
  src/prep/triangulation.cpp)

get_filename_component(quilmar_source_top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
foreach(list quilmar_dos_rules_sources quilmar_core_sources quilmar_prep_sources)
  list(TRANSFORM ${list} PREPEND "${quilmar_source_top}/")
endforeach()
