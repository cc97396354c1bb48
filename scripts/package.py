#!/usr/bin/env python3
"""Assembles the release packages from built plug-ins: a README.txt with install steps and the
parameter list (taken from `ffgl-run info` of the built library, so it cannot drift), the
licences, and deterministic archives (fixed times, owners, modes and order; no timestamps in the
compression headers), plus SHA256SUMS.

usage: package.py --info INFO.txt --version V --commit C --time EPOCH --licences DIR
                  --windows DLL --linux SO --out DIR"""
import argparse
import gzip
import hashlib
import io
import os
import re
import tarfile
import textwrap
import time
import zipfile

NAME = "QorPinpointBox"


def parse_info(text):
    """The plug-in version and its parameters from `ffgl-run info` output (installed fonts
    already left out)."""
    version = re.search(r"^  plugin version: (\d+)\.(\d+)$", text, re.M)
    if not version:
        raise SystemExit("package: no plugin version in the info report")
    parameters, current = [], None
    for line in text.splitlines():
        m = re.match(r'^  (\d+) "(.*)"$', line)
        if m:
            current = {"name": m.group(2), "names": []}
            parameters.append(current)
            continue
        if current is None:
            continue
        m = re.match(r"^    (type|default|range|options|group): (.*)$", line)
        if m:
            current[m.group(1)] = m.group(2)
        m = re.match(r'^      \d+ "(.*)" = ', line)
        if m:
            current["names"].append(m.group(1))
    return "%s.%s" % version.groups(), parameters


def describe(p):
    kind = p.get("type", "")
    if kind.startswith("option"):
        names = p["names"]
        default = int(float(p.get("default", "0")))
        shown = ", ".join(names)
        if p.get("options", "").endswith("then the installed fonts"):
            shown += ", then the fonts installed on the computer"
        return "one of: %s (default %s)" % (shown, names[default] if default < len(names) else default)
    if kind.startswith("text"):
        return "text (default %s)" % p.get("default", '""')
    if kind.startswith("file"):
        return "file (default %s)" % p.get("default", '""')
    return "%s (default %s)" % (p.get("range", "0..1"), p.get("default", "0"))


INSTALL = {
    "windows": """Installing (Windows, 64-bit hosts)
  1. Before unpacking: right-click the downloaded zip > Properties > tick "Unblock" > OK.
     Windows marks files from downloaded zips, and a host may skip a marked DLL silently.
  2. Copy Qor_PinpointBox.dll into your host's FFGL plug-in folder. Usually:
       Resolume Avenue / Arena: Documents\\Resolume Avenue\\Extra Effects
         (Documents\\Resolume Arena\\Extra Effects for Arena), or a folder added in its
         preferences;
       other FFGL hosts: the plug-in folder named in their preferences or manual.
  3. Restart the host. The effect is listed as "Qor PinpointBox".
  It needs a 64-bit host that gives plug-ins an OpenGL 4.1 core context. No other DLL has to
  sit beside it.""",
    "linux": """Installing (Linux x86_64 hosts that load FFGL 2 .so plug-ins)
  1. Copy Qor_PinpointBox.so into the folder your host scans for FFGL plug-ins (see its
     preferences or manual).
  2. Restart the host. The effect is listed as "Qor PinpointBox".
  It needs an OpenGL 4.1 core context and the system's GLVND libraries (libEGL, libGLX,
  libOpenGL), which a desktop with working OpenGL usually has.""",
}


def readme(platform, version, commit, parameters):
    lines = [
        "Qor PinpointBox %s (%s, built from commit %s)" % (version, platform, commit[:12]),
        "",
        "A real-time GPU video effect for FFGL 2.1 hosts: it finds the main moving subject,",
        "tracks it and draws call-out boxes with magnified inset panels, leader lines,",
        "hashtags, a screen frame with corner captions and a logo.",
        "",
        INSTALL[platform],
        "",
        "Troubleshooting",
        "  Not listed by the host: the host must be 64-bit and give plug-ins an OpenGL 4.1 core",
        "    context; on Windows unblock the DLL (step 1).",
        "  Nothing tracked: with Scope Full Frame (the default) only moving subjects are found. A",
        "    fixed camera tracks best with Blob_Smooth 0.2, Motion_Decay 0.7, Motion_Sens 0.8 and",
        "    Threshold 0.2; lower Threshold for small or slow subjects, raise it against noise.",
        "  Captions missing: HUD above 0 and Text_Size large enough.",
        "  Logo not shown: set Logo to a png, jpg, jpeg, bmp, tga or gif file, or put logo.png",
        "    in Documents/QorFX/; Logo_Place must not be Off.",
        "",
        "Parameters (as the host lists them; hosts show underscores as spaces)",
    ]
    width = max(len(p["name"]) for p in parameters)
    for p in parameters:
        lines += textwrap.wrap(describe(p), 92, initial_indent="  %-*s  " % (width, p["name"]),
                               subsequent_indent=" " * (width + 4), break_on_hyphens=False)
    lines += ["", "Licences of the embedded fonts, the person segmentation network and the libraries", "are in licences/.", ""]
    return "\r\n".join(lines) if platform == "windows" else "\n".join(lines)


def entries(platform, library, readme_text, licences):
    """(path in the package folder, bytes, executable) in a fixed order."""
    found = [(os.path.basename(library), open(library, "rb").read(), platform == "linux")]
    found.append(("README.txt", readme_text.encode("utf-8"), False))
    for name in sorted(os.listdir(licences)):
        found.append(("licences/" + name, open(os.path.join(licences, name), "rb").read(), False))
    return found


def write_zip(path, top, files, epoch):
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(path, "w") as archive:
        for name, data, executable in files:
            info = zipfile.ZipInfo("%s/%s" % (top, name), date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            archive.writestr(info, data, compresslevel=9)


def write_tar_gz(path, top, files, epoch):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as archive:
        folders = sorted({"/".join(name.split("/")[:i]) for name, _, _ in files for i in range(1, name.count("/") + 1)})
        for folder in [""] + folders:
            info = tarfile.TarInfo(("%s/%s" % (top, folder)).rstrip("/"))
            info.type, info.mode = tarfile.DIRTYPE, 0o755
            info.mtime, info.uid, info.gid, info.uname, info.gname = epoch, 0, 0, "root", "root"
            archive.addfile(info)
        for name, data, executable in files:
            info = tarfile.TarInfo("%s/%s" % (top, name))
            info.size, info.mode = len(data), 0o755 if executable else 0o644
            info.mtime, info.uid, info.gid, info.uname, info.gname = epoch, 0, 0, "root", "root"
            archive.addfile(info, io.BytesIO(data))
    with open(path, "wb") as out:
        # No file name and a zero time in the gzip header.
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as gz:
            gz.write(buffer.getvalue())


def main():
    parser = argparse.ArgumentParser()
    for option in ("info", "build", "commit", "time", "licences", "windows", "linux", "out"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    plugin_version, parameters = parse_info(open(args.info, encoding="utf-8").read())
    version = "%s.%s" % (plugin_version, args.build)
    epoch = int(args.time)
    os.makedirs(args.out, exist_ok=True)
    made = []
    for platform, library, suffix, writer in (
            ("windows", args.windows, "windows-x64.zip", write_zip),
            ("linux", args.linux, "linux-x86_64.tar.gz", write_tar_gz)):
        files = entries(platform, library, readme(platform, version, args.commit, parameters), args.licences)
        name = "%s-%s-%s" % (NAME, version, suffix)
        top = name[:-len(suffix)] + suffix.split(".")[0]
        writer(os.path.join(args.out, name), top, files, epoch)
        made.append(name)
    with open(os.path.join(args.out, "SHA256SUMS"), "w") as sums:
        for name in sorted(made):
            digest = hashlib.sha256(open(os.path.join(args.out, name), "rb").read()).hexdigest()
            sums.write("%s  %s\n" % (digest, name))
    print("package: version %s" % version)
    for name in made + ["SHA256SUMS"]:
        print("package: %s/%s" % (args.out, name))


if __name__ == "__main__":
    main()
