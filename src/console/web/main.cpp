/*
 * Brackets the program's run with the page's start handshake and end message.
 */
#include "console/web/web_platform.h"
#include "measure/program.h"

int main() {
    krelo::web::start();
    const int status = krelo::runProgram();
    krelo::web::finish(status);
    return status;
}
