#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/: small hand-made inputs, one good file of
each layout and a few degenerate ones (no categories, users without ratings). A target
whose reader takes parameters reads them from the leading bytes (see its source)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def i32(*v):
    return struct.pack("<%di" % len(v), *v)


def u16(*v):
    return struct.pack("<%dH" % len(v), *v)


def u8(*v):
    return bytes(v)


def probe_file(ends, movies, users, stars):
    return i32(len(ends) - 1, ends[-1]) + i32(*ends) + i32(*movies) + i32(*users) + u8(*stars)


def main():
    put("raw_ratings", "good", "1:\n6,3,2005-09-06\n12,5,2004-01-01\n")
    put("raw_ratings", "crlf_blanks", "17770:\r\n 6 , 3 ,2005-09-06\r\n\r\n7,4.5,1999-12-31")
    put("raw_ratings", "bad_line", "2:\n6,3,2005-09-06\n6,9,2005-09-06\n8,1,2005-01-01\n")

    csv = "userId,movieId,rating,timestamp\n" + "".join(
        "%d,%d,%s,%d\n" % (1 + k % 2, 10 + k, ["4.0", "3.5", "0.5", "5"][k % 4], 964982703 + k)
        for k in range(12))
    put("import_ratings", "header_csv", b"\x00" + csv.encode())
    put("import_ratings", "colons", b"\x04" + b"1::1193::5::978300760\n1::661::3::978302109\n")
    put("import_ratings", "tab_dates", b"\x02" + b"u\ti\tr\tt\n7\t3\t2\t2001-02-03\n")
    put("import_ratings", "quoted_strict", b"\x09" + b'"user","item","rating","time"\n"1","2","3","4"\n')
    put("import_ratings", "scale", b"\x30" + b"1,1,55,1\n2,1,100,2\n")

    qual = "1:\r\n30878,2005-12-26\r\n2647871,2005-12-19\r\n2:\r\n1283744,2005-11-27\r\n"
    put("query_text", "exact", b"\x00" + qual.encode())
    put("query_text", "fewer", b"\x85" + qual.encode())
    put("query_text", "lf_only", b"\x00" + b"3:\n6,2005-01-01\n4:")

    # userdata1.dat: 2 users (movies 1, 5 and 2), then one user without ratings.
    put("userdata", "good", u8(10) + i32(10, 3, 2) + i32(0, 2, 3) + u16(1, 5, 2) + u8(3, 4, 5))
    put("userdata", "user_without_ratings", u8(10) + i32(10, 1, 2) + i32(0, 0, 1) + u16(7) + u8(2))
    put("userdata", "empty_set", u8(1) + i32(0, 0, 0) + i32(0))

    good_probe = probe_file([0, 2, 3], [1, 5, 0], [1, 2, 3], [1, 3, 5])
    put("probe", "good", u8(8) + good_probe)
    put("probe", "no_movies", u8(8) + probe_file([0], [0], [], []))
    put("errreport_probe", "good", good_probe)
    put("errreport_probe", "empty_group", probe_file([0, 1, 1, 2], [3, 4, 5, 0], [9, 10], [2, 4]))

    # weights.dat for 3 movies and 2 users: NCAT 2, BINSCORE 2 x 3, USERSCORE 2 x 2.
    w = i32(2) + u8(0, 1, 5, 2, 3, 4) + i32(1, -1, 7, 0)
    for reader in range(3):
        put("weights", "ncat2_reader%d" % reader, u8(reader, 3, 2) + w)
    put("weights", "ncat0", u8(1, 3, 2) + i32(0))

    movies = 17770
    put("weightsb", "ncat0", i32(0))
    put("weightsb", "ncat1_user1",
        i32(1) + u16(3) + u16(*([1] * movies)) + i32(4) + u16(*([2] * movies)))

    maps = u16(*range(1, 11)) + u16(*range(11, 21)) + i32(5, 6)
    put("bin_maps", "ncat2_user1", u8(2, 1) + maps)
    put("bin_maps", "ncat2_preferred2", u8(2, 2) + maps)
    put("bin_maps", "ncat0", u8(0, 4))

    members = i32(1, 2, 0, 5, 0, 3)
    put("member_file", "fits", u8(2, 3, 5) + members)
    put("member_file", "shorter_table", u8(1, 2, 5) + members)

    # Neighbour lists of 2 groups (2 and 1 neighbours): rmseStart, rmseMoviesPrimary,
    # rmse as parts with a two-byte length, then rmseMovies.
    def part(b):
        return struct.pack("<H", len(b)) + b
    lists = (part(i32(0, 2, 3)) + part(u16(5, 9)) + part(struct.pack("<3f", 0.5, 0.75, 0.25))
             + u16(1, 2, 3))
    put("neighbour_lists", "two_groups", u8(2) + lists)
    put("neighbour_lists", "no_groups", u8(0) + part(i32(0)) + part(b"") + part(b""))

    # The small training set of the target: raw users 6, 7, 30878, 2647871; user 6
    # rated movies 1 and 2, user 7 movie 1, user 30878 movie 3, user 2647871 nothing.
    put("prepare_lists", "probe", b"\x00" + b"1:\n6\n7\n3:\r\n30878\r\n2:\n")
    put("prepare_lists", "qualifying",
        b"\x01" + b"1:\r\n30878,2005-12-26\r\n2647871,2005-01-02\r\n5:\n4:\n6,2004-02-29\n")
    put("prepare_lists", "titles", b"\x02" + b"1,2003,Dinosaur Planet\n2,NULL,A, B, C\r\n17770,1,x\n")


if __name__ == "__main__":
    main()
