#!/usr/bin/env python3
# The driver descriptions the system's driver packages install, unpacked
# once into a folder of the tests' own: the packages keep most of them in
# one compressed archive each, which the service's driver programs read
# whole for every description asked. Written again only when a package's
# archive changed; each description is kept gzip'd (the print library
# reads those as they are).
#
# usage: installedppds.py FOLDER ARCHIVE...
import base64, gzip, json, lzma, os, shutil, subprocess, sys
from concurrent.futures import ProcessPoolExecutor


def archive_of(path):
    # The archive is a program of its own: its index and its descriptions
    # are strings in it, read here without running it.
    text = open(path, encoding='ascii', errors='replace').read()
    def string(name):
        start = text.index('"', text.index('\n' + name + ' = ')) + 1
        return text[start:text.index('"', start)]
    index = json.loads(lzma.decompress(base64.b64decode(string('ppds_compressed_b64'))).decode('ascii'))
    return index, lzma.decompress(base64.b64decode(index.pop('ARCHIVE')))


def unpack(job):
    archive, folder = job
    index, data = archive_of(archive)
    out = os.path.join(folder, os.path.basename(archive))
    for key, (start, length, _) in index.items():
        path = os.path.join(out, key.split('/', 1)[1] + '.gz')
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with gzip.open(path, 'wb', compresslevel=1) as f:
            f.write(data[start:start + length])
    return len(index)


def main():
    folder, archives = sys.argv[1], [a for a in sys.argv[2:] if os.path.exists(a)]
    missing = [a for a in sys.argv[2:] if not os.path.exists(a)]
    if missing:
        sys.exit('not installed: ' + ' '.join(missing))
    stamp = os.path.join(folder, 'unpacked')
    wanted = '\n'.join('%s %d %d' % (a, os.stat(a).st_size, os.stat(a).st_mtime_ns) for a in archives)
    if os.path.exists(stamp) and open(stamp).read() == wanted:
        return
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with ProcessPoolExecutor() as pool:
        counts = list(pool.map(unpack, [(a, folder) for a in archives]))
    with open(stamp, 'w') as f:
        f.write(wanted)
    print('unpacked %d driver descriptions' % sum(counts))


main()
