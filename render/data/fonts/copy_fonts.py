#!/usr/bin/python3
"""Copies the renderer's fourteen fallback faces into this directory.

The faces come from Debian's packages, in these versions:

  fonts-liberation2 2.1.5   LiberationSans-{Regular,Bold,Italic,BoldItalic}.ttf,
                            LiberationSerif-{Regular,Bold,Italic,BoldItalic}.ttf,
                            LiberationMono-Regular.ttf
  fonts-lmodern 2.005       lmroman10-regular.otf, lmroman10-italic.otf,
                            latinmodern-math.otf
  fonts-noto-core 20201225  NotoSansArabic-Regular.ttf, NotoSansArabic-Bold.ttf

(not the older fonts-liberation 1.07, whose faces differ). Each package's
copyright file, which holds the licence (SIL Open Font License 1.1 for the
Liberation and Noto faces, the GUST Font License for Latin Modern), is
copied beside them as LICENSE-<package>, and SHA256SUMS lists every file.
The build links the faces into the program (fonts.S.in); nothing reads
these files at run time.

Needs the three packages installed. Refuses to run when a package has
another version than the one named above.

usage: copy_fonts.py
"""
import hashlib
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

PACKAGES = {
    "fonts-liberation2": ("2.1.5-1", "/usr/share/fonts/truetype/liberation2", [
        "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
        "LiberationSans-BoldItalic.ttf", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
        "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf", "LiberationMono-Regular.ttf"]),
    "fonts-lmodern": ("2.005-1", "/usr/share/texmf/fonts/opentype/public", [
        "lm/lmroman10-regular.otf", "lm/lmroman10-italic.otf", "lm-math/latinmodern-math.otf"]),
    "fonts-noto-core": ("20201225-1", "/usr/share/fonts/truetype/noto", [
        "NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf"]),
}


def installed_version(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else None


def main():
    copied = []
    for package, (version, directory, files) in PACKAGES.items():
        found = installed_version(package)
        if found != version:
            sys.exit(f"{package}: version {found} installed, {version} wanted")
        for name in files:
            target = os.path.basename(name)
            shutil.copyfile(os.path.join(directory, name), os.path.join(HERE, target))
            copied.append(target)
        licence = "LICENSE-" + package
        shutil.copyfile(f"/usr/share/doc/{package}/copyright", os.path.join(HERE, licence))
        copied.append(licence)
    with open(os.path.join(HERE, "SHA256SUMS"), "w") as out:
        for name in copied:
            with open(os.path.join(HERE, name), "rb") as data:
                out.write(f"{hashlib.sha256(data.read()).hexdigest()}  {name}\n")


if __name__ == "__main__":
    main()
