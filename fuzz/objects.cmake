# Loading a configuration stream into an object whose section embeds a plot record.
tracto_fuzz(objects_config_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/objects_config_fuzz.cpp
  DEPS tracto_objects)
# The data class of the object tests.
target_include_directories(objects_config_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/objects)
