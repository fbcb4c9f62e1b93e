// replaced by the tracked map
