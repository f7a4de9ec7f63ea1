#!/usr/bin/python3
# The OpenCV calls of `orvcali camera calibrate` made from Python, one picture after another:
# the reference the tool's wall time is measured against (bench/camera_calibrate_bench.cpp).
# Usage: camera_calibrate_reference.py COLS ROWS SPACING PICTURE...  Prints fx fy cx cy rms.
import sys

import cv2
import numpy as np

cols, rows, spacing = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
size = (cols, rows)
board = np.array([[(i - (cols - 1) / 2) * spacing, ((rows - 1) / 2 - j) * spacing, 0]
                  for j in range(rows) for i in range(cols)], np.float32)
criteria = (cv2.TERM_CRITERIA_EPS + cv2.TERM_CRITERIA_COUNT, 50, 1e-4)
views, shape = [], None
for name in sys.argv[4:]:
    gray = cv2.imread(name, cv2.IMREAD_GRAYSCALE)
    shape = gray.shape[::-1]
    ok, corners = cv2.findChessboardCornersSB(
        gray, size, flags=cv2.CALIB_CB_EXHAUSTIVE | cv2.CALIB_CB_ACCURACY)
    if not ok:
        ok, corners = cv2.findChessboardCorners(
            gray, size, flags=cv2.CALIB_CB_ADAPTIVE_THRESH | cv2.CALIB_CB_NORMALIZE_IMAGE)
        if not ok:
            continue
        corners = cv2.cornerSubPix(gray, corners, (5, 5), (-1, -1), criteria)
    views.append(corners)
rms, k, d, _, _ = cv2.calibrateCamera(
    [board] * len(views), views, shape, None, None,
    criteria=(cv2.TERM_CRITERIA_COUNT + cv2.TERM_CRITERIA_EPS, 100, 1e-12))
print("%.3f %.3f %.3f %.3f %.4f" % (k[0, 0], k[1, 1], k[0, 2], k[1, 2], rms))
