// A person's browser on the meter's live page: Debian's chromium driven by
// Playwright, the chromium found on PATH (or in OSCAREL_CHROMIUM).
//
//   node page_client.mjs
//
// Prints "ready" once the browser runs, then takes one command a line on
// standard input and prints one answer line for each:
//   open URL WIDTH HEIGHT [nojs]  a fresh page of that size; "opened"
//   texts                         what the page shows now, as JSON
//   wait NAME SECONDS TEXT        until the page's NAME (a field of "texts")
//                                 shows TEXT: "ok MILLISECONDS" from the
//                                 command, or "timeout JSON" with what it shows
//   screenshot PATH               the whole page as PNG; "saved"
//   requests                      JSON: every URL the page asked for
import { execFileSync } from "node:child_process";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

function chromiumOnPath() {
  if (process.env.OSCAREL_CHROMIUM) return process.env.OSCAREL_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch (e) {}
  }
  throw new Error("no chromium on PATH");
}

const browser = await chromium.launch({
  executablePath: chromiumOnPath(),
  headless: true,
  // This machine reaches nothing outside: the browser's own calls home would
  // only fail, and the page must not need them.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
let context = null;
let page = null;
let requests = [];

async function texts() {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id)?.textContent ?? null;
    const shown = (id) => { const e = document.getElementById(id); return !!e && !e.hidden && e.offsetParent !== null; };
    return {
      volts: text("volts"), dBV: text("dBV"), dBm: text("dBm"), dBr: text("dBr"),
      meter: text("meter"), stale: shown("stale") ? "stale" : "", link: shown("link") ? text("link") : "",
      age: text("age"), count: text("count"), range: text("range"), calibration: text("calibration"),
      impedance: text("impedance"), zero: text("zero"), name: text("name"),
      width: String(document.documentElement.scrollWidth),
    };
  });
}

const answers = {
  async open(url, width, height, javascript) {
    if (context) await context.close();
    requests = [];
    context = await browser.newContext({
      viewport: { width: Number(width), height: Number(height) },
      javaScriptEnabled: javascript !== "nojs",
    });
    page = await context.newPage();
    page.on("request", (request) => requests.push(request.url()));
    await page.goto(url, { waitUntil: "load" });
    return "opened";
  },
  async texts() {
    return JSON.stringify(await texts());
  },
  async wait(name, seconds, ...text) {
    const wanted = text.join(" ");
    const start = Date.now();
    while (Date.now() - start < Number(seconds) * 1000) {
      const now = await texts();
      if (now[name] === wanted) return "ok " + (Date.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return "timeout " + JSON.stringify(await texts());
  },
  async screenshot(path) {
    await page.screenshot({ path, fullPage: true });
    return "saved";
  },
  async requests() {
    return JSON.stringify(requests);
  },
};

console.log("ready");
for await (const line of createInterface({ input: process.stdin })) {
  const [command, ...words] = line.split(" ");
  try {
    console.log(await answers[command](...words));
  } catch (error) {
    console.log("error " + String(error.message || error).split("\n")[0]);
  }
}
await browser.close();
