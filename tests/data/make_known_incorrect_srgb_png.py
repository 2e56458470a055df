#!/usr/bin/env python3
"""Writes known-incorrect-srgb.png: a 16x16 RGBA gradient whose iCCP chunk
carries a profile that libpng identifies as the old, broken
"HP-Microsoft sRGB v2 perceptual" profile.

Why this file exists: real icons exported by old Windows/Photoshop tools
embed that profile. libpng only warns when reading them, but pngcrush
(`pngcrush -c 6 -force in.png out.new`) then exits with code 0 and leaves
no usable output file. The file lets the tests exercise our fallback for
that case.

The profile is made here, not copied: it is a small, valid v2 monitor
profile (D50 white point, sRGB primaries, gamma 2.2 curves) padded to
3144 bytes, with a private filler tag whose bytes are chosen so that the
whole profile has the length, rendering intent, zero MD5 field, Adler-32
and CRC-32 by which libpng recognises the broken one.

Usage: make_known_incorrect_srgb_png.py OUTPUT.png
"""

import struct
import sys
import zlib

PROFILE_LENGTH = 3144
TARGET_ADLER = 0xF784F3FB
TARGET_CRC = 0x182EA552
ADLER_MOD = 65521


def s15f16(value):
    return struct.pack(">i", round(value * 65536))


def xyz_tag(x, y, z):
    return b"XYZ " + bytes(4) + s15f16(x) + s15f16(y) + s15f16(z)


def text_tag(text):
    return b"text" + bytes(4) + text.encode("ascii") + b"\0"


def desc_tag(text):
    ascii_text = text.encode("ascii") + b"\0"
    return (b"desc" + bytes(4) + struct.pack(">I", len(ascii_text)) + ascii_text
            + bytes(4 + 4)          # Unicode language code and count
            + bytes(2 + 1 + 67))    # ScriptCode code, count and string


def pad4(data):
    return data + bytes(-len(data) % 4)


# Layout of the filler tag's data (after its 8-byte 'data' type header):
# the first CRC_GROUPS * 4 bytes are the CRC-32 adjustment groups, the rest
# set the Adler-32 sums.
CRC_GROUPS = 64


def build_unforged_profile():
    """Returns the profile with a zero filler and the filler's data offset."""
    tags = [
        (b"desc", desc_tag("sRGB IEC61966-2.1 (test profile)")),
        (b"cprt", text_tag("No copyright, test data made by Glyphsmith")),
        (b"wtpt", xyz_tag(0.9642, 1.0, 0.8249)),
        (b"rXYZ", xyz_tag(0.4361, 0.2225, 0.0139)),
        (b"gXYZ", xyz_tag(0.3851, 0.7169, 0.0971)),
        (b"bXYZ", xyz_tag(0.1431, 0.0606, 0.7141)),
        # curveType with one entry: gamma 2.2 as u8Fixed8Number (0x0233).
        (b"rTRC", b"curv" + bytes(4) + struct.pack(">IH", 1, 0x0233)),
    ]
    shared_trc = [(b"gTRC", b"rTRC"), (b"bTRC", b"rTRC")]
    filler_sig = b"GsFl"   # private tag: checksum filler

    tag_count = len(tags) + len(shared_trc) + 1
    offset = 128 + 4 + 12 * tag_count
    table = []
    body = b""
    placed = {}
    for sig, data in tags:
        placed[sig] = (offset + len(body), len(data))
        table.append((sig,) + placed[sig])
        body += pad4(data)
    for sig, same_as in shared_trc:
        table.append((sig,) + placed[same_as])
    filler_start = offset + len(body)
    filler_length = PROFILE_LENGTH - filler_start
    table.append((filler_sig, filler_start, filler_length))
    body += b"data" + bytes(4) + struct.pack(">I", 0)  # binary data flag
    body += bytes(filler_length - 12)

    header = b"".join([
        struct.pack(">I", PROFILE_LENGTH),
        b"\0\0\0\0",                  # preferred CMM
        bytes([2, 0x10, 0, 0]),       # version 2.1.0
        b"mntr", b"RGB ", b"XYZ ",
        struct.pack(">6H", 1998, 2, 9, 6, 49, 0),
        b"acsp", b"MSFT",
        struct.pack(">I", 0),         # flags
        b"\0\0\0\0", b"\0\0\0\0",     # device manufacturer and model
        bytes(8),                     # device attributes
        struct.pack(">I", 0),         # rendering intent: perceptual
        bytes.fromhex("0000f6d6 00010000 0000d32d"),  # D50 illuminant
        b"\0\0\0\0",                  # creator
        bytes(16),                    # profile ID (MD5): zero
        bytes(28),                    # reserved
    ])
    assert len(header) == 128
    tag_table = struct.pack(">I", tag_count) + b"".join(
        sig + struct.pack(">II", start, length) for sig, start, length in table)
    profile = bytearray(header + tag_table + body)
    assert len(profile) == PROFILE_LENGTH
    return profile, filler_start + 12


def adler_sums(data):
    value = zlib.adler32(bytes(data))
    return value & 0xFFFF, value >> 16


def forge_adler(profile, start, end):
    """Chooses profile[start:end] so that the Adler-32 equals TARGET_ADLER.

    For a run x_0..x_{m-1} at offset start in an n-byte message,
    A gains sum(x_k) and B gains (n - start) * sum(x_k) - sum(k * x_k).
    Fill the run evenly to reach the wanted A, then move single units
    between two bytes, which keeps sum(x_k) and shifts sum(k * x_k).
    """
    n = len(profile)
    m = end - start
    profile[start:end] = bytes(m)
    a0, b0 = adler_sums(profile)
    want_a, want_b = TARGET_ADLER & 0xFFFF, TARGET_ADLER >> 16

    total = (want_a - a0) % ADLER_MOD
    total += ADLER_MOD * round((128 * m - total) / ADLER_MOD)  # mid-range bytes
    values = [total // m + (1 if k < total % m else 0) for k in range(m)]

    weighted = sum(k * v for k, v in enumerate(values))
    b_now = (b0 + (n - start) * total - weighted) % ADLER_MOD
    # Need sum(k * x_k) to grow by delta (mod ADLER_MOD); pick it in
    # (-ADLER_MOD / 2, ADLER_MOD / 2] and realise it with unit moves.
    delta = (b_now - want_b) % ADLER_MOD
    if delta > ADLER_MOD // 2:
        delta -= ADLER_MOD
    step = m // 2
    k = 0
    while delta != 0:
        distance = min(abs(delta), step)
        low, high = k % step, k % step + distance
        if delta > 0:
            values[low] -= 1
            values[high] += 1
            delta -= distance
        else:
            values[low] += 1
            values[high] -= 1
            delta += distance
        k += 1
    assert 0 <= min(values) and max(values) <= 255
    profile[start:end] = bytes(values)
    assert zlib.adler32(bytes(profile)) == TARGET_ADLER


def crc_linear_part(data_len, offset, pattern):
    """CRC-32 change caused by XOR-ing `pattern` into a message at `offset`."""
    zeros = bytes(data_len)
    delta = bytearray(data_len)
    delta[offset:offset + len(pattern)] = pattern
    return zlib.crc32(bytes(delta)) ^ zlib.crc32(zeros)


def solve_gf2(columns, target):
    """Returns indices of columns (32-bit ints) whose XOR equals target."""
    basis = {}   # pivot bit -> (vector, set of column indices)
    for index, vector in enumerate(columns):
        used = {index}
        for bit in range(31, -1, -1):
            if not (vector >> bit) & 1:
                continue
            if bit in basis:
                vector ^= basis[bit][0]
                used ^= basis[bit][1]
            else:
                basis[bit] = (vector, used)
                break
    chosen = set()
    for bit in range(31, -1, -1):
        if (target >> bit) & 1:
            if bit not in basis:
                raise ValueError("CRC adjustment groups do not span all 32 bits")
            target ^= basis[bit][0]
            chosen ^= basis[bit][1]
    assert target == 0
    return sorted(chosen)


def forge_profile():
    profile, data_start = build_unforged_profile()
    # Adjustment groups: bytes (even, odd, odd, even). Adding +1, -1, -1, +1
    # to a group keeps both Adler-32 sums and, thanks to those parities,
    # only flips each byte's lowest bit, so its CRC-32 effect is linear.
    crc_end = data_start + 4 * CRC_GROUPS
    for g in range(CRC_GROUPS):
        base = 0x40 + 2 * (g % 48)
        profile[data_start + 4 * g:data_start + 4 * g + 4] = bytes(
            [base, base + 1, base + 3, base + 2])
    forge_adler(profile, crc_end, PROFILE_LENGTH)

    columns = [crc_linear_part(PROFILE_LENGTH, data_start + 4 * g, b"\1\1\1\1")
               for g in range(CRC_GROUPS)]
    wanted = zlib.crc32(bytes(profile)) ^ TARGET_CRC
    for g in solve_gf2(columns, wanted):
        at = data_start + 4 * g
        profile[at] += 1
        profile[at + 1] -= 1
        profile[at + 2] -= 1
        profile[at + 3] += 1

    profile = bytes(profile)
    assert len(profile) == PROFILE_LENGTH
    assert struct.unpack(">I", profile[:4])[0] == PROFILE_LENGTH
    assert struct.unpack(">I", profile[64:68])[0] == 0
    assert profile[84:100] == bytes(16)
    assert zlib.adler32(profile) == TARGET_ADLER
    assert zlib.crc32(profile) == TARGET_CRC
    return profile


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data)))


def make_png(profile):
    width = height = 16
    rows = []
    for y in range(height):
        row = bytearray([0])  # filter: none
        for x in range(width):
            row += bytes([x * 17, y * 17, 255 - x * 8 - y * 7, 255 - (x + y) * 4])
        rows.append(bytes(row))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    iccp = b"sRGB IEC61966-2.1\0" + b"\0" + zlib.compress(profile, 9)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", ihdr)
            + chunk(b"iCCP", iccp)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_known_incorrect_srgb_png.py OUTPUT.png")
    with open(sys.argv[1], "wb") as out:
        out.write(make_png(forge_profile()))


if __name__ == "__main__":
    main()
