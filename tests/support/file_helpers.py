"""File helpers the Python tests share: a file's bytes, a file written with
its folders and time, what a folder holds, and scratch folders removed with
everything in them."""

import os
import shutil
import tempfile


def contents(path):
    """The bytes of the file at `path`."""
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mtime=None):
    """Writes `data` to `path`, making its folders, with `mtime` (seconds
    since 1970) as its modification time when given."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mtime is not None:
        os.utime(path, (mtime, mtime))


def tree(folder, upper=False):
    """Every file under `folder`: its relative path ('/' between folders, in
    capitals with `upper`) -> (bytes, modification time in whole seconds)."""
    found = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            found[relative.upper() if upper else relative] = (contents(path), int(os.stat(path).st_mtime))
    return found


def tree_contents(folder, upper=False):
    """As tree(), without the times: relative path -> bytes."""
    return {name: data for name, (data, _) in tree(folder, upper).items()}


def scratch_folder(prefix):
    """A new empty folder in the system's temporary folder; remove_folder()
    takes it away."""
    return tempfile.mkdtemp(prefix=prefix)


def remove_folder(folder):
    """Removes `folder` with everything in it, read-only files and folders
    included."""
    for top, subdirs, names in os.walk(folder):
        for name in subdirs + names:
            path = os.path.join(top, name)
            if not os.path.islink(path):
                os.chmod(path, 0o755)
    shutil.rmtree(folder)
