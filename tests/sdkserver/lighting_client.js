// A lighting program as users run them, through the published client
// library: prints each controller on a line of its own
// ("controller|type|name|LED count|zone name:LEDs|first LED name"), sets
// every LED of the first keyboard to the colour given, prints "set", and
// stays connected until its standard input closes.
const { Client } = require("openrgb-sdk");

async function main() {
	const [port, red, green, blue] = process.argv.slice(2).map(Number);
	const client = new Client("vantorix-test", port, "127.0.0.1");
	await client.connect();
	const controllers = await client.getAllControllerData();
	for (const c of controllers) {
		const zones = c.zones.map((z) => `${z.name}:${z.ledsCount}`).join(",");
		console.log(`controller|${c.type}|${c.name}|${c.leds.length}|${zones}|${c.leds.length ? c.leds[0].name : ""}`);
	}
	const keyboard = controllers.find((c) => c.type === 5);
	client.updateLeds(keyboard.deviceId, Array(keyboard.leds.length).fill({ red, green, blue }));
	console.log("set");
	process.stdin.on("end", () => client.disconnect());
	process.stdin.resume();
}

main().catch((error) => {
	console.error(error);
	process.exit(1);
});
