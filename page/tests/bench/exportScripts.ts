// The two scripts the native export sends for the large project of the
// native export benchmark (tests/bench/state_export_bench.cpp): the document
// and, after it, its edges; and the same for its project of a common size. They come from the folder named by
// FERRULO_EXPORT_SCRIPTS when set (scripts/bench.sh has the native benchmark
// write them there); otherwise the native benchmark from the build folder is
// run once here to write them.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const pageDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

export type DocumentScripts = { load: string; edges: string };
export type ExportScripts = DocumentScripts & { realistic: DocumentScripts };

async function readDocument(dir: string, prefix: string): Promise<DocumentScripts> {
  return { load: await readFile(join(dir, `${prefix}load.js`), "utf8"), edges: await readFile(join(dir, `${prefix}edges.js`), "utf8") };
}

async function readScripts(dir: string): Promise<ExportScripts> {
  return { ...(await readDocument(dir, "")), realistic: await readDocument(dir, "realistic-") };
}

export async function exportScripts(): Promise<ExportScripts> {
  const given = process.env.FERRULO_EXPORT_SCRIPTS;
  if (given) return readScripts(given);

  const buildDir = resolve(pageDir, process.env.FERRULO_BUILD_DIR ?? "../build");
  const program = join(buildDir, "tests/bench/state_export_bench");
  if (!existsSync(program))
    throw new Error(`no export benchmark at ${program}: build it first (FERRULO_BUILD_DIR names the build folder)`);
  const dir = await mkdtemp(join(tmpdir(), "ferrulo-export-"));
  try {
    const run = spawnSync(program, ["--benchmark_min_time=0.01"], {
      env: { ...process.env, HOME: dir, DISPLAY: "none", FERRULO_EXPORT_SCRIPTS: dir },
      encoding: "utf8",
    });
    if (run.status !== 0) throw new Error(`the export benchmark failed: ${run.stderr}`);
    return await readScripts(dir);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
