#!/usr/bin/python3
"""gnome_thumbnail_factory.py SAMPLES_DIR: asks GNOME's own thumbnail factory (which runs the
installed thumbnailer inside its bubblewrap sandbox) for a thumbnail of every sample; each good
sample must give a picture of its model, each damaged one the factory's failure, in time."""
import os
import sys
import time

import gi

gi.require_version("GnomeDesktop", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gio, GLib, GnomeDesktop  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import thumbnail_samples  # noqa: E402

# The damaged files the factory can be asked about (FIFOs and folders it never hands on).
DAMAGED = ["damaged.stl", "damaged.3mf", "broken.ply"]


def content_type_and_mtime(path):
    info = Gio.File.new_for_path(path).query_info(
        "standard::content-type,time::modified", Gio.FileQueryInfoFlags.NONE, None)
    return info.get_content_type(), info.get_attribute_uint64("time::modified")


def main():
    folder = sys.argv[1]
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.LARGE)
    failures = 0
    for name in thumbnail_samples.GOOD + DAMAGED:
        path = os.path.join(folder, name)
        uri = Gio.File.new_for_path(path).get_uri()
        mime, mtime = content_type_and_mtime(path)
        if not factory.can_thumbnail(uri, mime, mtime):
            print("FAIL %s (%s): the factory has no thumbnailer for it" % (name, mime))
            failures += 1
            continue
        started = time.monotonic()
        try:
            pixbuf = factory.generate_thumbnail(uri, mime, None)
            error = None
        except GLib.Error as e:
            pixbuf, error = None, e.message
        seconds = time.monotonic() - started
        if name in DAMAGED:
            if pixbuf is None and seconds < 30:
                print("%s (%s): the factory's failure after %.1f s: %s" % (name, mime, seconds, error))
            else:
                print("FAIL %s: %s after %.1f s" % (name, "a picture" if pixbuf else "no answer", seconds))
                failures += 1
            continue
        if pixbuf is None:
            print("FAIL %s (%s): %s" % (name, mime, error))
            failures += 1
            continue
        width, height = pixbuf.get_width(), pixbuf.get_height()
        channels, stride = pixbuf.get_n_channels(), pixbuf.get_rowstride()
        pixels = pixbuf.get_pixels()

        def pixel(x, y):
            at = y * stride + x * channels
            p = tuple(pixels[at:at + channels])
            return p if channels == 4 else p + (255,)

        if thumbnail_samples.shows_model(width, height, pixel):
            print("%s (%s): %dx%d picture of the model in %.1f s" % (name, mime, width, height, seconds))
        else:
            print("FAIL %s (%s): the %dx%d picture shows no model" % (name, mime, width, height))
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
