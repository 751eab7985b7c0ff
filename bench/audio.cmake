# The user-interface thread's longest stall while the media view plays (bench/audio.sh runs it
# after the decoding-speed comparison).
pixolet_benchmark(play_stall_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayStallBench.cpp
  LIBS media_ui)
