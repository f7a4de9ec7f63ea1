#!/usr/bin/python3
# The simple peer of `orvcali camera marks` (bench/camera_marks_bench.cpp): a threshold, the
# connected components and their centroids, from Python with OpenCV. It measures nothing as
# the tool does (no lens, no plane, no arms, no checks): it is the floor of what finding marks
# in a picture costs.
# Usage: camera_marks_peer.py PICTURE MARKS  Prints the centroids of the MARKS largest components.
import sys

import cv2

gray = cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE)
marks = int(sys.argv[2])
_, ink = cv2.threshold(gray, 0, 255, cv2.THRESH_BINARY_INV | cv2.THRESH_OTSU)
count, labels, stats, centroids = cv2.connectedComponentsWithStats(ink, connectivity=8)
order = sorted(range(1, count), key=lambda k: -stats[k, cv2.CC_STAT_AREA])[:marks]
for k in sorted(order, key=lambda k: (centroids[k][1], centroids[k][0])):
    print("%.3f %.3f" % (centroids[k][0], centroids[k][1]))
