// Not a document: built in /work/trees/feature-base/build/test, copied to "/root/copy/bin",
// run from "/home/u/tavrinol/build" as `./x >/root/out/log 2>>/work/redirect/errors`. Made up
// by the tests, no machine's: "/nonexistent/x.png", "/data/bell.wav", "/t/x",
// "/home/u/Projekte/x.prj", "/tmp/build".
