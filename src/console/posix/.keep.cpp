// keeps the backend library non-empty while it is written
