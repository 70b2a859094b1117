"""Screenshots of the whole screen (ImageMagick import), read pixel by pixel."""

import os

from .processes import run_command


class Image:
    """An RGB screenshot of the whole screen."""

    def __init__(self, width, height, data, ppm):
        self.width, self.height, self.data, self._ppm = width, height, data, ppm

    @staticmethod
    def from_ppm(ppm):
        tokens, pos = [], 0
        while len(tokens) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            tokens.append(ppm[pos:end])
            pos = end
        pos += 1
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise ValueError("import gave no 8-bit binary PPM")
        width, height = int(tokens[1]), int(tokens[2])
        return Image(width, height, ppm[pos:pos + 3 * width * height], ppm)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def crop(self, rect):
        """The raw RGB bytes of a rectangle (x, y, w, h), row by row."""
        x, y, w, h = rect
        return b"".join(self.data[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                        for r in range(h))

    def count(self, rgb, rect):
        """How many pixels in the rectangle have exactly this colour."""
        raw = self.crop(rect)
        want = bytes(rgb)
        return sum(1 for i in range(0, len(raw), 3) if raw[i:i + 3] == want)

    def save(self, path, env):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        run_command(["convert", "ppm:-", path], env, input=self._ppm)
