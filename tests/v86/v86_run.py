"""Runs one DOS program in the V86 test bed: a small DOS of our own under
Bochs that runs the program as a virtual 8086 task, where every segment has
a 64 KB limit, and serves its DOS calls from an in-memory file set.

    result = v86_run.run(build, program_bytes, files={"C:\\A.TXT": File(b"abc")}, keys=b"y")
    result.end, result.exit_code, result.stdout, result.screen, result.files

The monitor goes into Bochs's memory directly (optramimage); the run image
(parameters, program and files, laid out as run_image.h describes) is the
first ATA disk, which the monitor reads. The monitor reports through port
E9h in lines that start with "V86: "."""

import os
import re
import shutil
import struct
import subprocess
import tempfile
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))

MONITOR_ADDRESS = 0x200000
FIRST_MCB = 0x0100
PLACEMENTS = {"first": 0, "best": 1, "last": 2}
DEFAULT_ENVIRONMENT = ("COMSPEC=C:\\COMMAND.COM", "PATH=C:\\")
PROGRAM_PATH = "D:\\SETUP.EXE"
ATTRIBUTE_READ_ONLY = 0x01
ATTRIBUTE_DIRECTORY = 0x10
ATTRIBUTE_ARCHIVE = 0x20
# The monitor reads the run image to 8 MB; file contents written in the run
# start at 16 MB (file_set.cpp).
RUN_IMAGE_LIMIT = 8 << 20
# The run image's disk: 16 heads and 63 sectors a track; whole cylinders.
DISK_HEADS, DISK_SECTORS_PER_TRACK = 16, 63
CYLINDER_BYTES = DISK_HEADS * DISK_SECTORS_PER_TRACK * 512
# 1 January 1980, 00:00: the date the bed's clock shows.
CLOCK_DATE, CLOCK_TIME = 0x0021, 0


@dataclass
class File:
    data: bytes = b""
    date: int = CLOCK_DATE
    time: int = CLOCK_TIME
    attribute: int = ATTRIBUTE_ARCHIVE


@dataclass
class Result:
    end: str = "no-report"      # exit, fault, waiting-for-key, budget, unserved, load-failed, ...
    detail: str = ""            # the rest of the end line: fault kind and CS:IP, or what was unserved
    exit_code: int = None
    stdout: bytes = b""
    screen: bytes = b""
    files: dict = field(default_factory=dict)  # full DOS path: File
    dirs: list = field(default_factory=list)
    memory: list = field(default_factory=list)  # (segment, "M"/"Z"/"broken", owner, paragraphs)
    free_memory_written: list = field(default_factory=list)  # "SEGMENT:OFFSET" of the first byte in each free block
    psp: int = None
    device_written: int = 0     # bytes written to the driver's device EMMXXXX0
    report: str = ""            # every report line, for a failure's message

    def on_drive(self, drive):
        """The files of one drive, with paths relative to its root."""
        prefix = drive + ":\\"
        return {p[len(prefix):]: f for p, f in self.files.items() if p.startswith(prefix)}

    def failure_text(self):
        """The report's lines about how the run ended (end, registers, code)."""
        keep = ("end", "registers", "code", "memory", "stdout-overflowed", "screen-overflowed")
        return "\n".join(line for line in self.report.splitlines() if line.split(" ", 1)[0] in keep)

    def end_failures(self):
        """Why the run fails whatever it printed: it ended otherwise than by
        exiting (a fault, a wait for a key, the budget spent), it left the
        MCB chain broken, or it wrote into free memory. Each failure comes
        with the report's lines."""
        failures = []
        if self.end != "exit":
            failures.append("the run ended %s %s\n%s" % (self.end, self.detail, self.failure_text()))
        elif any(kind == "broken" for _, kind, *_ in self.memory):
            failures.append("the MCB chain is broken\n%s" % self.failure_text())
        if self.free_memory_written:
            failures.append("free memory written at %s\n%s" % (", ".join(self.free_memory_written),
                                                                 self.failure_text()))
        return failures


def dos_upper(path):
    """Capitals as DOS makes them in names: a to z only (str.upper() would
    also change letters above 7Fh, even into characters beyond one byte)."""
    return "".join(chr(ord(c) - 0x20) if "a" <= c <= "z" else c for c in path)


def environment_paragraphs(environment, dos_version, program_path=PROGRAM_PATH):
    size = sum(len(s) + 1 for s in environment) + 1
    if dos_version[0] >= 3:
        size += 2 + len(program_path) + 1
    return (size + 15) // 16


def psp_segment(environment=DEFAULT_ENVIRONMENT, dos_version=(5, 0), program_path=PROGRAM_PATH):
    """Where the bed puts the program's PSP: after the first MCB, the
    environment block and the program block's MCB."""
    return FIRST_MCB + 1 + environment_paragraphs(environment, dos_version, program_path) + 1


def run_image(all_files, tail, keys, keyboard, stdout_device, memory_top, placement, disk_limit, dos_version,
              budget_ticks, environment, program_path):
    """The bytes that run_image.h describes."""
    header_format = "<8s" + "I" * 18
    blobs = bytearray()
    base = struct.calcsize(header_format) + 24 * len(all_files)

    def add(data):
        offset = base + len(blobs)
        blobs.extend(data)
        return offset

    keys_offset = add(keys)
    tail_bytes = tail.encode("latin-1")
    tail_offset = add(tail_bytes)
    program_offset = add(program_path.encode("latin-1") + b"\0")
    environment_bytes = b"".join(s.encode("latin-1") + b"\0" for s in environment) + b"\0"
    environment_offset = add(environment_bytes)
    records = bytearray()
    for path, f in all_files.items():
        path_offset = add(path.encode("latin-1") + b"\0")
        data_offset = add(f.data)
        records += struct.pack("<6I", path_offset, f.attribute, f.date, f.time, len(f.data), data_offset)
    header = struct.pack(header_format, b"V86BED1\0", memory_top, PLACEMENTS[placement], disk_limit, budget_ticks,
                         dos_version[0], dos_version[1], int(keyboard), int(stdout_device),
                         keys_offset, len(keys), tail_offset, len(tail_bytes), program_offset,
                         environment_offset, len(environment_bytes), len(all_files), struct.calcsize(header_format),
                         base + len(blobs))
    return header + records + blobs


def bochs_config(folder, build, cylinders):
    boot = os.path.join(folder, "floppy.img")
    shutil.copy(os.path.join(build, "tests", "v86", "BOOT.BIN"), boot)
    os.truncate(boot, 1474560)
    return "\n".join([
        "megs: 64",
        "romimage: file=/usr/share/bochs/BIOS-bochs-latest",
        "vgaromimage: file=/usr/share/vgabios/vgabios.bin",
        "floppya: 1_44=%s, status=inserted" % boot,
        "boot: floppy",
        "floppy_bootsig_check: disabled=1",
        "optramimage1: file=%s, address=0x%x" % (os.path.join(build, "tests", "v86", "V86MON.BIN"), MONITOR_ADDRESS),
        "ata0-master: type=disk, path=%s, mode=flat, cylinders=%d, heads=%d, spt=%d"
        % (os.path.join(folder, "run.img"), cylinders, DISK_HEADS, DISK_SECTORS_PER_TRACK),
        "cpu: model=bx_generic, ips=100000000",
        "clock: sync=none",
        "display_library: term",
        "port_e9_hack: enabled=1",
        "magic_break: enabled=1",
        "speaker: enabled=0",
        "sound: driver=dummy",
        "log: /dev/null",
        "panic: action=fatal",
        "",
    ])


def parse_report(text, given):
    """The Result of a report; `given` holds the files the run started with,
    whose contents the report leaves out where the program never wrote them."""
    result = Result()
    # Lines end at LF only: a name may hold bytes that splitlines() also ends a line at, such as 85h.
    lines = [line[line.index("V86: ") + 5:] for line in text.split("\n") if "V86: " in line]
    result.report = "\n".join(lines)
    streams = {"stdout": bytearray(), "screen": bytearray()}
    current = None
    for line in lines:
        tag, _, rest = line.partition(" ")
        if tag == "end":
            result.end, _, result.detail = rest.partition(" ")
            if result.end == "exit":
                result.exit_code = int(result.detail, 16)
        elif tag.startswith("started"):
            result.psp = int(line.split("=")[1], 16)
        elif tag in streams:
            streams[tag] += bytes.fromhex(rest)
        elif tag in ("file", "dir"):
            path, attribute, date, time_word, size = rest.rsplit(" ", 4)
            if tag == "dir":
                result.dirs.append(path)
                current = None
            else:
                current = result.files[path] = File(bytearray(), int(date, 16), int(time_word, 16), int(attribute, 16))
                current_size = int(size, 16)
        elif tag == "device-written":
            result.device_written = int(rest, 16)
        elif tag == "data":
            current.data += bytes.fromhex(rest)
        elif tag == "same":
            current.data = given[path].data[:current_size]
        elif tag == "memory":
            fields = rest.split(" ")
            result.memory.append((int(fields[0], 16), fields[1]) + tuple(int(x, 16) for x in fields[2:4]))
            result.free_memory_written += [f.partition("=")[2] for f in fields[4:]]

    for f in result.files.values():
        f.data = bytes(f.data)
    if "done" not in lines:
        result.end = "no-report"
    result.stdout, result.screen = bytes(streams["stdout"]), bytes(streams["screen"])
    return result


def run(build, program, files=(), tail="", keys=b"", keyboard=False, stdout_device=False, memory_top=0xA000,
        placement="first", disk_limit=0, dos_version=(5, 0), budget_seconds=20, environment=DEFAULT_ENVIRONMENT,
        program_path=PROGRAM_PATH, timeout=120):
    """Runs `program` (the bytes of an MZ executable, stored as `program_path`)
    with `files` (full DOS path: File; a File with ATTRIBUTE_DIRECTORY is a
    directory) and returns the Result. `keys` are standard input (a file)
    or, with `keyboard`, keys typed. `memory_top` is the segment where
    conventional memory ends; `placement` how DOS places allocated blocks
    (first fit low, best fit, last fit high against the top of memory);
    `disk_limit` the bytes drive C: holds (0: no limit); `budget_seconds` the
    emulated time (100 million instructions a second) before the run is
    stopped; `timeout` the real seconds before Bochs is killed."""
    build = os.path.abspath(build)
    given = {dos_upper(path): f for path, f in dict(files).items()}
    given[dos_upper(program_path)] = File(program)
    folder = tempfile.mkdtemp(prefix="v86-run-")
    try:
        image = run_image(given, tail, keys, keyboard, stdout_device, memory_top, placement, disk_limit,
                          dos_version, budget_seconds * 100, environment, program_path)
        if len(image) > RUN_IMAGE_LIMIT:
            raise ValueError("the run image has %d bytes, more than the bed's %d" % (len(image), RUN_IMAGE_LIMIT))
        cylinders = len(image) // CYLINDER_BYTES + 1
        with open(os.path.join(folder, "run.img"), "wb") as f:
            f.write(image.ljust(cylinders * CYLINDER_BYTES, b"\0"))
        with open(os.path.join(folder, "bochsrc"), "w") as f:
            f.write(bochs_config(folder, build, cylinders))
        with open(os.path.join(folder, "commands"), "w") as f:
            f.write("c\nquit\n")
        try:
            done = subprocess.run(["timeout", "-s", "KILL", str(timeout), "bochs", "-q", "-f", "bochsrc", "-rc", "commands"],
                                  cwd=folder, env=dict(os.environ, TERM="dumb"), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout + 30)
            output = done.stdout.decode("latin-1")
        except subprocess.TimeoutExpired as e:
            output = (e.stdout or b"").decode("latin-1")
        result = parse_report(re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", output), given)
        if result.end == "no-report":
            result.detail = "Bochs ended without a report (killed after %d s?):\n%s" % (timeout, output[-2000:])
        return result
    finally:
        shutil.rmtree(folder)

