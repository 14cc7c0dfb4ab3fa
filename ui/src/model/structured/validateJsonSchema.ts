// The schema check of structured answers, written for the few keywords the
// prompts use and for complaints a model can act on in its repair round.
// (Schema libraries compile checks with `new Function`, which the page's
// policy refuses, and word their complaints otherwise.)

const COMPLAINT_LIMIT = 8;
const ENUM_VALUE_LIMIT = 200;

type Schema = Record<string, unknown>;
const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

function kindOf(value: unknown): string {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  if (typeof value === "object") return "an object";
  return typeof value;
}

function hasType(value: unknown, type: unknown): boolean {
  switch (type) {
    case "object":
      return isObject(value);
    case "array":
      return Array.isArray(value);
    case "string":
      return typeof value === "string";
    case "number":
      return typeof value === "number" && Number.isFinite(value);
    case "integer":
      return typeof value === "number" && Number.isInteger(value);
    case "boolean":
      return typeof value === "boolean";
    case "null":
      return value === null;
    default:
      return true;
  }
}

const sameJson = (a: unknown, b: unknown): boolean => JSON.stringify(a) === JSON.stringify(b);

function cutJson(value: unknown): string {
  const text = JSON.stringify(value) ?? String(value);
  return text.length > ENUM_VALUE_LIMIT ? `${text.slice(0, ENUM_VALUE_LIMIT)}...` : text;
}

export function validateJsonSchema(schema: unknown, value: unknown, path = "$"): string[] {
  const complaints: string[] = [];
  const check = (s: unknown, v: unknown, at: string): void => {
    if (complaints.length >= COMPLAINT_LIMIT || !isObject(s)) return;
    const schema = s as Schema;
    if (schema.type !== undefined) {
      const types = Array.isArray(schema.type) ? schema.type : [schema.type];
      if (!types.some((t) => hasType(v, t))) {
        complaints.push(`${at} should be ${types.join(" or ")}, got ${kindOf(v)}`);
        return;
      }
    }
    if (Array.isArray(schema.enum) && !schema.enum.some((e) => sameJson(e, v))) {
      complaints.push(`${at} should be one of ${schema.enum.map((e) => JSON.stringify(e)).join(", ")}, got ${cutJson(v)}`);
      return;
    }
    if (isObject(v)) {
      if (Array.isArray(schema.required)) {
        for (const key of schema.required) {
          if (complaints.length >= COMPLAINT_LIMIT) return;
          if (typeof key === "string" && !Object.hasOwn(v, key)) complaints.push(`${at}.${key} is missing`);
        }
      }
      if (isObject(schema.properties)) {
        for (const [key, sub] of Object.entries(schema.properties)) {
          if (Object.hasOwn(v, key)) check(sub, v[key], `${at}.${key}`);
        }
      }
    }
    if (Array.isArray(v) && isObject(schema.items)) {
      v.forEach((item, i) => check(schema.items, item, `${at}[${i}]`));
    }
  };
  check(schema, value, path);
  return complaints.slice(0, COMPLAINT_LIMIT);
}
