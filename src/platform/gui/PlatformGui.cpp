// The widgets of the data-set layer; this file keeps the library non-empty while it grows.
