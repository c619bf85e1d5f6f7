#!/usr/bin/python3
"""Writes the PPT fixtures of this directory with LibreOffice, and beside
each a .words file: one line per slide, the words of that slide's text in
the source presentation (notes left out), for the tests to look for in
order.

Needs soffice (with Impress), so it is run by hand, never in CI:

    /usr/bin/python3 ppt/tests/data/make_fixtures.py

- deck.ppt: from a flat ODP written here: a title slide, a slide of bullets
  one of which holds a hyperlink, a slide with two paragraphs of speaker
  notes, and a slide with a 2x2 table.
- yellow_idea.ppt, midnightblue.ppt: LibreOffice's own
  presentation templates converted as they are; the first holds text on
  every slide, the second none at all.
"""
import os
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATES = "/usr/lib/libreoffice/share/template/common/presnt"
NS = {
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "presentation": "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}

DECK = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles>
  <style:presentation-page-layout style:name="TitleSubtitle">
   <presentation:placeholder presentation:object="title" svg:x="2cm" svg:y="2cm" svg:width="24cm" svg:height="3cm"/>
   <presentation:placeholder presentation:object="subtitle" svg:x="2cm" svg:y="7cm" svg:width="24cm" svg:height="3cm"/>
  </style:presentation-page-layout>
  <style:presentation-page-layout style:name="TitleOutline">
   <presentation:placeholder presentation:object="title" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm"/>
   <presentation:placeholder presentation:object="outline" svg:x="2cm" svg:y="5cm" svg:width="24cm" svg:height="12cm"/>
  </style:presentation-page-layout>
 </office:styles>
 <office:master-styles>
  <style:master-page style:name="Default"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
   <draw:page draw:name="page1" draw:master-page-name="Default" presentation:presentation-page-layout-name="TitleSubtitle">
    <draw:frame presentation:placeholder="false" presentation:class="title" svg:x="2cm" svg:y="2cm" svg:width="24cm" svg:height="3cm">
     <draw:text-box><text:p>Quarterly Review</text:p></draw:text-box>
    </draw:frame>
    <draw:frame presentation:placeholder="false" presentation:class="subtitle" svg:x="2cm" svg:y="7cm" svg:width="24cm" svg:height="3cm">
     <draw:text-box><text:p>Harbour Office</text:p></draw:text-box>
    </draw:frame>
   </draw:page>
   <draw:page draw:name="page2" draw:master-page-name="Default" presentation:presentation-page-layout-name="TitleOutline">
    <draw:frame presentation:placeholder="false" presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm">
     <draw:text-box><text:p>Highlights</text:p></draw:text-box>
    </draw:frame>
    <draw:frame presentation:placeholder="false" presentation:class="outline" svg:x="2cm" svg:y="5cm" svg:width="24cm" svg:height="12cm">
     <draw:text-box>
      <text:list>
       <text:list-item><text:p>Revenue grew steadily</text:p></text:list-item>
       <text:list-item><text:p>Read the <text:a xlink:type="simple" xlink:href="https://example.com/report">annual report</text:a> online</text:p></text:list-item>
       <text:list-item><text:p>Hiring paused</text:p></text:list-item>
      </text:list>
     </draw:text-box>
    </draw:frame>
   </draw:page>
   <draw:page draw:name="page3" draw:master-page-name="Default" presentation:presentation-page-layout-name="TitleOutline">
    <draw:frame presentation:placeholder="false" presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm">
     <draw:text-box><text:p>Outlook</text:p></draw:text-box>
    </draw:frame>
    <draw:frame presentation:placeholder="false" presentation:class="outline" svg:x="2cm" svg:y="5cm" svg:width="24cm" svg:height="12cm">
     <draw:text-box><text:p>Cautious optimism</text:p></draw:text-box>
    </draw:frame>
    <presentation:notes>
     <draw:frame presentation:placeholder="false" presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm">
      <draw:text-box>
       <text:p>Mention the new warehouse lease.</text:p>
       <text:p>Thank the logistics team.</text:p>
      </draw:text-box>
     </draw:frame>
    </presentation:notes>
   </draw:page>
   <draw:page draw:name="page4" draw:master-page-name="Default" presentation:presentation-page-layout-name="TitleOutline">
    <draw:frame presentation:placeholder="false" presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm">
     <draw:text-box><text:p>Figures</text:p></draw:text-box>
    </draw:frame>
    <draw:frame svg:x="2cm" svg:y="5cm" svg:width="20cm" svg:height="4cm">
     <table:table>
      <table:table-column table:number-columns-repeated="2"/>
      <table:table-row>
       <table:table-cell><text:p>Region</text:p></table:table-cell>
       <table:table-cell><text:p>Sales</text:p></table:table-cell>
      </table:table-row>
      <table:table-row>
       <table:table-cell><text:p>North</text:p></table:table-cell>
       <table:table-cell><text:p>1200</text:p></table:table-cell>
      </table:table-row>
     </table:table>
    </draw:frame>
   </draw:page>
  </office:presentation>
 </office:body>
</office:document>
"""

# The templates would otherwise open as templates, which export nothing.
INFILTER = {".fodp": "OpenDocument Presentation Flat XML", ".otp": "impress8_template"}
TEMPLATE_FIXTURES = {"Yellow_Idea": "yellow_idea", "Midnightblue": "midnightblue"}


def paragraph_text(element):
    """The text of an element, with a space for each line break, tab or
    run of spaces, which LibreOffice keeps as separate characters."""
    out = element.text or ""
    for child in element:
        if child.tag in ("{%s}line-break" % NS["text"], "{%s}tab" % NS["text"], "{%s}s" % NS["text"]):
            out += " "
        else:
            out += paragraph_text(child)
        out += child.tail or ""
    return out


def slide_words(content):
    """The words of each slide of an ODP body, notes left out."""
    root = ET.fromstring(content)
    out = []
    for page in root.iter("{%s}page" % NS["draw"]):
        notes = page.find("presentation:notes", NS)
        skip = set(notes.iter()) if notes is not None else set()
        words = []
        for paragraph in page.iter():
            if paragraph in skip or paragraph.tag not in ("{%s}p" % NS["text"], "{%s}h" % NS["text"]):
                continue
            words.extend(paragraph_text(paragraph).split())
        out.append(" ".join(words))
    return out


def convert(source, work, name):
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--infilter=" + INFILTER[os.path.splitext(source)[1]], "--convert-to", "ppt:MS PowerPoint 97",
                    "--outdir", work, source], check=True, stdout=subprocess.DEVNULL)
    produced = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".ppt")
    shutil.move(produced, os.path.join(HERE, name + ".ppt"))


def write_words(name, words):
    with open(os.path.join(HERE, name + ".words"), "w", encoding="utf-8") as out:
        out.write("".join(line + "\n" for line in words))


def main():
    with tempfile.TemporaryDirectory() as work:
        deck = os.path.join(work, "deck.fodp")
        with open(deck, "w", encoding="utf-8") as out:
            out.write(DECK)
        convert(deck, work, "deck")
        write_words("deck", slide_words(DECK.encode("utf-8")))
        for template, name in TEMPLATE_FIXTURES.items():
            source = os.path.join(TEMPLATES, template + ".otp")
            convert(source, work, name)
            with zipfile.ZipFile(source) as package:
                write_words(name, slide_words(package.read("content.xml")))


if __name__ == "__main__":
    main()
