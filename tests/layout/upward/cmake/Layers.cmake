set(FERRULO_LAYERS low high)
