// Vite's "?url" imports: the emitted asset's address.
declare module "*?url" {
  const address: string;
  export default address;
}
