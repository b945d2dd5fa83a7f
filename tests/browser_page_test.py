#!/usr/bin/python3
"""Treskview's page in a real browser: headless Chromium, driven by Selenium, opens Treskview.html
from file:// and checks that its heading names the folder, that every picture loads, that nothing
overflows sideways at 1000 px, that a click on the PGA column sorts the rows with raw and corrected
records kept apart, and that the console shows no error.

  browser_page_test.py TRESKVIEW TRESK2 GENERATE_RECORDS EXAMPLES_DIR

Exits 77 (skipped) when Chromium, its driver or Selenium is missing, except under CI, where
they are installed and their absence is a failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip_or_fail(reason):
    if os.environ.get("CI") == "true":
        print("browser test cannot run in CI: " + reason)
        sys.exit(1)
    print("skipped: " + reason)
    sys.exit(SKIP)


def make_folder(folder, treskview, tresk2, generate, examples):
    for name in ("sample.v1a", "sample.v2a", "sample.v3a"):
        shutil.copy(os.path.join(examples, name), folder)
    listed = ["sample.v1a", "sample.v2a", "sample.v3a"]
    for seed, kind in ((3, "v1a"), (4, "v2a"), (5, "v1a"), (6, "v3a")):
        name = "gen%d.%s" % (seed, kind)
        subprocess.run([generate, kind, "3000", os.path.join(folder, name), "--seed", str(seed)],
                       check=True, stdout=subprocess.DEVNULL)
        listed.append(name)
    def write_list(names):
        with open(os.path.join(folder, "flist.txt"), "w", newline="") as f:
            f.write("".join(name + "\r\n" for name in names))

    # CSV files of the Volume-2 records, for the page to link.
    write_list(listed)
    subprocess.run([tresk2], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    write_list(listed + ["missing.v2a"])  # a failed row among the others
    run = subprocess.run([treskview], cwd=folder, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    if run.returncode != 8:
        print("Treskview ended with %d, not 8 (one missing file):\n%s"
              % (run.returncode, run.stderr.decode(errors="replace")))
        sys.exit(1)


def open_browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--allow-file-access-from-files",
                 "--user-data-dir=" + profile, "--window-size=1000,900"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    treskview, tresk2, generate, examples = sys.argv[1:]
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        skip_or_fail("no chromium or chromedriver (Debian packages chromium, chromium-driver)")
    try:
        import selenium  # noqa: F401
    except ImportError:
        skip_or_fail("no Selenium for /usr/bin/python3 (Debian package python3-selenium)")

    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as profile:
        make_folder(folder, treskview, tresk2, generate, examples)
        driver = open_browser(profile)
        try:
            driver.set_window_size(1000, 900)
            driver.get("file://" + os.path.join(folder, "Treskview.html"))
            width = driver.execute_script("return window.innerWidth")
            check(abs(width - 1000) <= 20, "the window is about 1000 px wide (%d)" % width)
            heading = driver.find_element("css selector", "h1").text
            name = os.path.basename(folder)
            check(heading == "Treskview: " + name, "the heading names the folder (%r)" % heading)
            check(name in driver.title, "so does the title (%r)" % driver.title)

            # Thumbnails load lazily: scroll down the page, then wait for every one.
            height = driver.execute_script("return document.documentElement.scrollHeight")
            for y in range(0, height + 900, 600):
                driver.execute_script("window.scrollTo(0, arguments[0])", y)
                time.sleep(0.05)
            images = []
            for _ in range(100):
                images = driver.execute_script(
                    "return Array.from(document.images).map(function (i) {"
                    " return [i.getAttribute('src'), i.complete, i.naturalWidth]; })")
                if images and all(done and w > 0 for _, done, w in images):
                    break
                time.sleep(0.1)
            check(len(images) == 7, "a thumbnail per readable record (%d)" % len(images))
            for src, done, w in images:
                check(done and w > 0, "picture %s loaded (natural width %d)" % (src, w))

            overflow = driver.execute_script(
                "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
            check(overflow <= 0, "no sideways overflow at 1000 px (%d px too wide)" % overflow)

            links = driver.execute_script(
                "return Array.from(document.links).map(function (a) {"
                " return a.getAttribute('href'); })")
            check("sample_V2A.csv" in links and "gen4_V2A.csv" in links,
                  "the Volume-2 records link their CSV files")
            check("sample_V3A_log.svg" in links, "the spectra link their log-log picture")
            check("sample_V2A_psa.svg" in links and "sample_V2A_fas.svg" in links,
                  "the corrected record links its PSA and Fourier pictures")
            check("sample_V1A.csv" not in links, "no link to a CSV file that does not exist")
            failed = driver.execute_script(
                "return Array.from(document.querySelectorAll('#motion tr.failed'))"
                ".map(function (r) { return r.textContent; })")
            check(len(failed) == 1 and "missing.v2a" in failed[0] and "status 8" in failed[0],
                  "the missing file has its row in the table, with its status")

            # Sorting: the first click on PGA puts the largest first, the second reverses; raw
            # (Volume-1) and corrected (Volume-2) records stay in their own groups, each sorted.
            def pga_groups():
                return driver.execute_script(
                    "var t = document.getElementById('motion');"
                    "var heads = Array.from(t.tHead.rows[0].cells);"
                    "var k = heads.findIndex(function (h) {"
                    " return h.textContent.indexOf('PGA (g)') === 0; });"
                    "return [k, Array.from(t.tBodies).map(function (b) {"
                    " return Array.from(b.rows).filter(function (r) {"
                    "  return !r.classList.contains('group'); }).map(function (r) {"
                    "  var c = r.cells[k];"
                    "  return [r.cells[1].textContent,"
                    "          c ? c.getAttribute('data-v') : null]; }); })];")

            column, before = pga_groups()
            check(column > 0, "the motion table has a PGA (g) column")
            check(len(before) == 2, "raw and corrected records in two groups (%d)" % len(before))
            raw, corrected = before
            check(all(f.endswith(".v1a") for f, _ in raw), "the first group holds the raw records")
            check(all(f.endswith(".v2a") for f, _ in corrected),
                  "the second group holds the corrected records")
            values = [float(v) for group in before for _, v in group if v is not None]
            check(len(values) == 15, "a PGA for each of 5 records' 3 components (%d)" % len(values))
            head = driver.find_elements("css selector", "#motion thead th")[column]
            head.click()
            _, after = pga_groups()
            for was, now in zip(before, after):
                down = [float(v) for _, v in now if v is not None]
                check(sorted(f for f, _ in now) == sorted(f for f, _ in was),
                      "sorting keeps each group's rows in it")
                check(down == sorted(down, reverse=True),
                      "one click sorts a group by PGA, largest first")
            check(after != before, "the sort reordered the rows")
            check(after[1][-1][1] is None, "the failed file's row goes last in its group")
            check(head.get_attribute("aria-sort") == "descending", "the head tells the order")
            head.click()
            _, again = pga_groups()
            for group in again:
                up = [float(v) for _, v in group if v is not None]
                check(up == sorted(up), "a second click sorts each group smallest first")

            # Every head is aligned as its column's cells: text to the left, numbers to the right,
            # wherever the column stands.
            wrong = driver.execute_script(
                "var out = [];"
                "document.querySelectorAll('table.measures').forEach(function (t) {"
                " var row = Array.from(t.tBodies[0].rows).find(function (r) {"
                "  return !r.classList.contains('group') && !r.classList.contains('failed'); });"
                " Array.from(t.tHead.rows[0].cells).forEach(function (h, k) {"
                "  var cell = row.cells[k];"
                "  var want = cell.classList.contains('num') ? 'right' : 'left';"
                "  var got = getComputedStyle(h).textAlign;"
                "  if (got !== want && !(want === 'left' && got === 'start'))"
                "   out.push(t.id + ' ' + h.textContent + ': ' + got); }); });"
                "return out;")
            check(not wrong, "every head aligned as its column (%s)" % wrong)

            # The RotD50 table: a row per Volume-2 record, naming its horizontals.
            pairs = driver.execute_script(
                "return Array.from(document.querySelectorAll('#rotd tbody tr')).map(function (r) {"
                " return r.cells[3].textContent; })")
            check(len(pairs) == 2 and all(p.count("/") == 1 for p in pairs),
                  "a RotD50 row per Volume-2 record, naming its pair (%s)" % pairs)

            errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
            check(not errors, "no error on the console: %s" % errors)
        finally:
            driver.quit()

    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
