// Vite's "?raw" imports: the file's text, carried in the bundle.
declare module "*?raw" {
  const text: string;
  export default text;
}
