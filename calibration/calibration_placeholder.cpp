// Replaced as the calibration sources arrive.
