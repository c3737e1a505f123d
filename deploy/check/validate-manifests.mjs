// Parses every manifest under the given folder and validates each object against the
// Kubernetes API schema of its apiVersion and kind (kubernetes-models), with no cluster.
// Prints one line per object; exits 1 when any is invalid or of a kind it cannot check.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { parseAllDocuments } from "yaml";

const folder = process.argv[2];
let bad = 0;
for (const file of readdirSync(folder).filter((f) => f.endsWith(".yaml")).sort()) {
  const docs = parseAllDocuments(readFileSync(join(folder, file), "utf8"));
  for (const [i, doc] of docs.entries()) {
    const where = `${file} #${i + 1}`;
    if (doc.errors.length > 0) {
      console.log(`${where}: not YAML: ${doc.errors[0].message}`);
      bad++;
      continue;
    }
    const obj = doc.toJS();
    if (obj === null) continue;
    const { apiVersion, kind } = obj;
    // "apps/v1" lives in kubernetes-models/apps/v1, the core "v1" in kubernetes-models/v1.
    let Model;
    try {
      Model = (await import(`kubernetes-models/${apiVersion}`))[kind];
    } catch {
      Model = undefined;
    }
    if (Model === undefined) {
      console.log(`${where}: no schema for ${apiVersion} ${kind}`);
      bad++;
      continue;
    }
    try {
      new Model(obj).validate();
      console.log(`${where}: ${apiVersion} ${kind} ${obj.metadata?.name ?? "?"}: valid`);
    } catch (e) {
      console.log(`${where}: ${apiVersion} ${kind} ${obj.metadata?.name ?? "?"}: INVALID: ${e.message}`);
      bad++;
    }
  }
}
process.exit(bad === 0 ? 0 : 1);
