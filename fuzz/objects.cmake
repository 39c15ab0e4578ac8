# Loading a configuration stream into an object whose section embeds a plot record.
# The data class of the object tests is used.
tracto_fuzz(objects_config_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/objects_config_fuzz.cpp
  DEPS tracto_objects
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/objects ${PROJECT_SOURCE_DIR}/tests/support)
