// Prints every user table of a database as JSON: names, types, sizes and values, bytes as hex
// and dates in ISO form. Run by the mkmdb tests as: node dump.mjs FILE
import MDBReader from "mdb-reader";
import { readFileSync } from "fs";

const reader = new MDBReader(readFileSync(process.argv[2]));
const value = (v) => Buffer.isBuffer(v) ? { hex: v.toString("hex") }
    : v instanceof Date ? { date: v.toISOString() }
    : typeof v === "bigint" ? { bigint: v.toString() } : v;
const tables = reader.getTableNames().map((name) => {
    const table = reader.getTable(name);
    return {
        name,
        columns: table.getColumns().map((c) => ({ name: c.name, type: c.type, size: c.size })),
        rows: table.getData({ rowLimit: Infinity }).map((row) =>
            table.getColumnNames().map((c) => value(row[c]))),
    };
});
process.stdout.write(JSON.stringify(tables));
